/*
 * Swaps two optional objects when a notification arrives or the op is called.
 */
#include "frontend/TakeObject.h"

#include "core/NotificationCenter.h"
#include "engine/scene/SceneObject.h"

void TakeObject::reflect(ClassBuilder<TakeObject>& c)
{
    c.field("ObjectToShow", &TakeObject::ObjectToShow)
        .field("ObjectToHide", &TakeObject::ObjectToHide);
    c.op("takeNow", &TakeObject::takeNow);
}

void TakeObject::onStarted()
{
    // The name observed here matches the op registered in reflect, so keep the two the same.
    NotificationCenter::DefaultCenter(scene()).AddObserver(*this, "takeNow");
}

void TakeObject::takeNow()
{
    if (ObjectToShow)
        ObjectToShow->setActive(true);
    if (ObjectToHide)
        ObjectToHide->setActive(false);
}
