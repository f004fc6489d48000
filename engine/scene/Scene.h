#pragma once

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/LineList.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/BehaviourClass.h"
#include "engine/scene/DelayedCallQueue.h"
#include "engine/scene/Ref.h"

#include <cassert>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

class BehaviourRegistry;
class Engine;
class GameTime;
class Overlay;
class SceneObject;

// A running scene: it owns its root objects (which own their children and behaviours), the
// templates that play copies from, the delayed calls and timed destructions of its behaviours.
//
// One frame, as the engine runs it:
//   0. input          expired lines go; touch controls and UI taps read the frame's input
//   1. startPending   onStarted for every active behaviour that has not started yet
//   2. physicsStep    onPhysicsStep, then the physics world steps, once per due fixed step
//                     (none while paused)
//   3. frame          onFrame
//   4. runDue         due delayed calls, then due timed destructions
//   5. overlay        onOverlay
//   6. endFrame       destroyed objects are freed
// A scene load asked for during the frame happens after step 6.
class Scene {
public:
    // The hooks run for every live behaviour in each frame, for those classes that have them.
    enum class Hook { PhysicsStep, Frame, Overlay };
    static constexpr size_t kHooks = 3;

    Scene(Engine& engine, std::string name, int index);
    // Unloading: every live behaviour gets onDisabled, then everything is freed.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    BehaviourRegistry& registry() const;
    const GameTime& time() const;
    const std::string& name() const { return name_; }
    // The scene index it was loaded as, or -1 for a scene from a file of its own or a fixture.
    int index() const { return index_; }

    // Making objects. parent null: a root object.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // A deep copy of original (children, behaviours and field values) at a world pose.
    // References inside the copied hierarchy point into the copy; others are kept.
    SceneObject& instantiate(const SceneObject& original, const glm::vec3& position,
        const glm::quat& rotation, SceneObject* parent = nullptr);

    // Templates: objects that are never active themselves, kept for copies.
    SceneObject& templateHolder() { return *templates_; }
    SceneObject* findTemplate(std::string_view name) const;

    size_t rootCount() const { return roots_.size(); }
    SceneObject& rootObject(size_t index) const { return *roots_.at(index); }
    // "Root/Child/Grandchild"; a leading '/' is allowed.
    SceneObject* findPath(std::string_view path) const;

    // Searches of the live, active objects, depth first in scene order.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    SceneObject* findByName(std::string_view name) const;
    // The first live behaviour of class T on an active object, and all of them, in scene order
    // (objects depth first, each object's behaviours in order). T may also be an interface that
    // behaviours implement. Drawn from the scene's lists of behaviours by class, not from a walk
    // of its objects: the cost is that of the behaviours of the classes that are a T.
    template <class T>
    T* findBehaviour() const;
    template <class T>
    std::vector<T*> findAllBehaviours() const;

    // Puts objects in scene order: roots in order, each object before its children, children in
    // order.
    void sortInSceneOrder(std::vector<SceneObject*>& objects) const;

    // Counts the changes to what the scene holds and runs: objects made, moved in the hierarchy
    // or destroyed, objects activated or deactivated, behaviours added, enabled or disabled. A
    // list drawn from the scene (the touch controls, the UI's buttons) is drawn again when it
    // moves, and kept as it is in every other frame.
    uint64_t changes() const { return changes_; }

    // Thin lines drawn in this scene.
    LineList& lines() { return lines_; }
    PhysicsWorld& physics() { return *physics_; }

    // Per-scene services: at most one behaviour for each type, which others reach without a
    // reference to it, such as a scene-wide message bus. The scene does not own them, their
    // objects do: a destroyed service reads as none, and they all go with the scene. Keyed by
    // the type given to setService, not by the service's most derived class.
    template <class T>
    T* service() const;
    template <class T>
    void setService(T& service);

    // Called through Behaviour::delayedCall and SceneObject::destroy. A delayed call of a
    // behaviour whose object is inactive still runs when due: a character deactivated at its
    // death still sends the reports it scheduled. Calls of destroyed behaviours never run.
    void delayedCall(Behaviour& target, const BehaviourClass::Operation& op, float seconds);
    void destroyLater(SceneObject& object, float seconds);
    size_t pendingDelayedCalls() const { return delayedCalls_.pending(); }

    // Engine only: the steps of a frame, and the first activation after a load.
    void awaken();
    void startPending();
    void physicsStep();
    void frame();
    void runDue();
    void overlay(Overlay& overlay);
    void endFrame();
    bool awake() const { return awake_; }

    // SceneObject only.
    void attach(std::unique_ptr<SceneObject> object, SceneObject* parent);
    std::unique_ptr<SceneObject> detach(SceneObject& object);
    void registerBehaviour(Behaviour& behaviour);
    void refresh(Behaviour& behaviour);
    void noteDestroyed(SceneObject& object);
    void noteChange() { ++changes_; }
    // Behaviour only: its class has no `hook` of its own.
    void leavesOut(Behaviour& behaviour, Hook hook);

private:
    // Behaviours in slots that their freeing empties, so that freeing a copy costs what the
    // copy holds; the list closes up once half of it is empty.
    struct Slots {
        std::vector<Behaviour*> members;
        size_t empty = 0;
    };

    template <class Fn>
    void forEachActive(Fn&& fn) const;
    // The live behaviours on active objects of the classes for which `is` holds, in scene order.
    // `is` is asked once per class, of one of its behaviours, and the answer kept under `kind`.
    std::vector<Behaviour*> activeOfKind(std::type_index kind, bool (*is)(const Behaviour&)) const;
    void freeObject(SceneObject& object);
    // Empties a slot; the list closes up (and its members learn their new slots from `slotOf`)
    // once half of it is empty. A list being walked is only vacated, and closed up after.
    template <class SlotOf>
    void empty(Slots& slots, size_t slot, SlotOf slotOf);
    static void vacate(Slots& slots, size_t slot);
    template <class SlotOf>
    void closeUp(Slots& slots, SlotOf slotOf);
    template <class Call>
    void runHook(Hook hook, Call call);
    std::unique_ptr<SceneObject> copyTree(const SceneObject& original,
        std::vector<std::pair<const Behaviour*, Behaviour*>>& behaviourMap,
        std::vector<std::pair<const SceneObject*, SceneObject*>>& objectMap);

    struct TimedDestruction {
        double due;
        Ref<SceneObject> object;
    };

    Engine* engine_;
    std::string name_;
    int index_;
    // Declared before the objects, so it is made before any and gone after them all:
    // colliders leave it as they go.
    std::unique_ptr<PhysicsWorld> physics_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::unique_ptr<SceneObject> templates_;
    // Every behaviour of the scene in creation order, and by class; freed ones leave an empty
    // slot (null) at endFrame.
    Slots behaviours_;
    std::unordered_map<const BehaviourClass*, Slots> byClass_;
    // Those that may take each hook, in creation order: every behaviour but those of classes
    // known to leave the hook out (a bit per Hook in leftOut_).
    Slots hooks_[kHooks];
    std::unordered_map<const BehaviourClass*, unsigned> leftOut_;
    // Behaviours not yet started, in creation order: those of inactive objects (templates among
    // them) wait here until they are live.
    std::vector<Behaviour*> unstarted_;
    // Whether a class's behaviours are of a kind asked for (activeOfKind).
    mutable std::map<std::pair<std::type_index, const BehaviourClass*>, bool> kinds_;
    // Destroyed objects waiting to be freed at endFrame; their destroyed children are freed
    // with them.
    std::vector<SceneObject*> destroyed_;
    DelayedCallQueue delayedCalls_;
    std::vector<TimedDestruction> timedDestructions_;
    std::unordered_map<std::type_index, Ref<Behaviour>> services_;
    LineList lines_;
    uint64_t changes_ = 0;
    bool awake_ = false;
};

#include "engine/scene/SceneObject.h"

namespace scene_detail {

template <class T>
bool isA(const Behaviour& b)
{
    return dynamic_cast<const T*>(&b) != nullptr;
}

// A class is turned to by a plain cast; an interface, beside Behaviour, needs the cross cast.
template <class T>
T* as(Behaviour* b)
{
    if constexpr (std::is_base_of_v<Behaviour, T>)
        return static_cast<T*>(b);
    else
        return dynamic_cast<T*>(b);
}

} // namespace scene_detail

template <class T>
T* Scene::findBehaviour() const
{
    const std::vector<Behaviour*> found
        = activeOfKind(std::type_index(typeid(T)), &scene_detail::isA<T>);
    return found.empty() ? nullptr : scene_detail::as<T>(found.front());
}

template <class T>
std::vector<T*> Scene::findAllBehaviours() const
{
    std::vector<T*> found;
    for (Behaviour* b : activeOfKind(std::type_index(typeid(T)), &scene_detail::isA<T>))
        found.push_back(scene_detail::as<T>(b));
    return found;
}

template <class T>
T* Scene::service() const
{
    static_assert(std::is_base_of_v<Behaviour, T>, "a scene service is a behaviour");
    auto entry = services_.find(std::type_index(typeid(T)));
    return entry == services_.end() ? nullptr : static_cast<T*>(entry->second.get());
}

template <class T>
void Scene::setService(T& service)
{
    static_assert(std::is_base_of_v<Behaviour, T>, "a scene service is a behaviour");
    assert(&service.scene() == this && "setService: give the scene a service of its own objects");
    services_[std::type_index(typeid(T))] = Ref<Behaviour>(&service);
}

template <class Fn>
void Scene::forEachActive(Fn&& fn) const
{
    struct Walk {
        static void visit(SceneObject& o, Fn& fn)
        {
            if (o.destroyed() || !o.activeSelf())
                return;
            fn(o);
            for (size_t i = 0; i < o.childCount(); ++i)
                visit(o.child(i), fn);
        }
    };
    for (const auto& root : roots_)
        Walk::visit(*root, fn);
}
