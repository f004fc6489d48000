#pragma once

#include "engine/scene/Lifetime.h"

#include <cstddef>
#include <memory>
#include <string_view>

class BehaviourClass;
class Engine;
class Overlay;
class Scene;
class SceneObject;
struct Contact;

// A behaviour is game logic attached to a scene object. Its object owns it.
//
// Lifecycle, in the order the engine runs the hooks (Scene.h has the frame order):
//   onLoaded     once, when its object is first active in the scene (at scene load, on copy,
//                or when an inactive object is first activated); references are resolved.
//   onEnabled    each time it becomes active and enabled (after onLoaded the first time).
//   onStarted    once, before its first frame; a behaviour made during play starts at the
//                beginning of the next frame, never inside the call that made it.
//   onPhysicsStep  every fixed physics step while active and enabled.
//   onFrame      every frame while active and enabled.
//   onContact    when its object's collider or mover touches another.
//   onDisabled   when it stops being active and enabled: deactivated, disabled, destroyed, or
//                its scene unloaded.
//   onOverlay    every frame while active and enabled, during the overlay pass.
// An inactive behaviour takes no hooks, but its operations can still be called directly and
// its delayed calls still run (see Scene::delayedCall).
//
// The empty onPhysicsStep, onFrame and onOverlay given here tell the scene that a class leaves
// them out, and the scene then skips them for every behaviour of that class: a street of
// people has some twenty thousand behaviours and only a few of them act every frame. So an
// override never calls Behaviour's own.
class Behaviour {
public:
    virtual ~Behaviour() = default;

    SceneObject& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;
    const BehaviourClass& behaviourClass() const { return *class_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Runs this behaviour's operation `operation` after `seconds` of scaled game time.
    void delayedCall(std::string_view operation, float seconds);

    std::shared_ptr<const bool> lifeToken() const { return lifetime_.token(); }
    bool alive() const { return lifetime_.alive(); }

protected:
    Behaviour() = default;
    // Copies are made by the engine when it copies an object; a copy belongs to no object
    // until the engine attaches it and starts its own life.
    Behaviour(const Behaviour& other)
        : enabled_(other.enabled_)
    { }
    Behaviour& operator=(const Behaviour&) = delete;

    virtual void onLoaded() { }
    virtual void onEnabled() { }
    virtual void onStarted() { }
    virtual void onPhysicsStep();
    virtual void onFrame();
    virtual void onContact(const Contact&) { }
    virtual void onDisabled() { }
    virtual void onOverlay(Overlay&);

private:
    friend class Scene;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    const BehaviourClass* class_ = nullptr;
    Lifetime lifetime_;
    bool enabled_ = true;
    bool loaded_ = false;
    bool started_ = false;
    // Whether onEnabled ran without a matching onDisabled yet.
    bool live_ = false;
    // Its places in the scene's list of behaviours, in its class's, and in the lists of those
    // that take each frame hook (Scene::Hook).
    size_t sceneSlot_ = 0;
    size_t classSlot_ = 0;
    size_t hookSlots_[3] = {0, 0, 0};
};
