#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"

// The engine side of the physics world; the Bullet side is in engine/backends/bullet/.

void PhysicsWorld::deliverContacts()
{
    // Taken first: a contact hook may destroy objects, whose colliders then leave the world, or
    // make new ones.
    std::vector<Touch> touches = std::move(touches_);
    touches_.clear();
    for (Touch& t : touches) {
        if (!t.object || !t.other || !t.object->activeInHierarchy())
            continue;
        t.contact.other = t.other.get();
        Collider::sendContact(*t.object, t.contact);
    }
}
