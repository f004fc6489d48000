#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Lifetime.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BehaviourClass;
class Scene;

// An object in a running scene: a name, a tag, an active flag, a transform in its parent's
// space, children it owns (in order) and behaviours it owns.
//
// Axes: +X right, +Y up, +Z forward. Euler angles are degrees, applied z first, then x, then
// y (roll, pitch, yaw), so a positive x turns the forward axis down and a positive y turns it
// right.
//
// Objects are made and destroyed only through their Scene. A destroyed object is dead at once
// (handles test empty, it takes no more hooks) and freed at the end of the frame.
class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // The object's own flag, and whether it and all its ancestors are active.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Hierarchy. Children are kept in order; index 0 is the first child.
    SceneObject* parent() const { return parent_; }
    SceneObject& root();
    size_t childCount() const { return children_.size(); }
    SceneObject& child(size_t index) const { return *children_.at(index); }
    // The first direct child with this name, or null.
    SceneObject* findChild(std::string_view name) const;
    // An object by a path of child names separated by '/' from this one ("Canvas/Result/Title");
    // "." stays, ".." goes up to the parent. Null when there is none.
    SceneObject* findPath(std::string_view path);
    // Moves this object under newParent (null: to the scene's roots), keeping its world pose.
    void setParent(SceneObject* newParent);
    bool isDescendantOf(const SceneObject& ancestor) const;

    // Transform, local (relative to the parent) and world.
    const glm::vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    const glm::quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s) { localScale_ = s; }
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 localToWorld() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    // Moves along the object's own axes (selfSpace) or the world's.
    void translate(const glm::vec3& delta, bool selfSpace = true);
    // Turns by Euler degrees about the object's own axes (selfSpace) or the world's.
    void rotate(const glm::vec3& degrees, bool selfSpace = true);
    // Turns the forward axis to face the point, keeping worldUp as up. A point at the object's
    // own position leaves the rotation unchanged.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    // Behaviours, in the order they were added.
    size_t behaviourCount() const { return behaviours_.size(); }
    Behaviour& behaviour(size_t index) const { return *behaviours_.at(index); }
    Behaviour& addBehaviour(const BehaviourClass& cls);
    template <class T>
    T& addBehaviour();

    // The first live behaviour of class T (or derived from it) on this object, or null.
    // Inactive objects and disabled behaviours are found too.
    template <class T>
    T* getBehaviour() const;
    Behaviour* findBehaviour(const BehaviourClass& cls) const;
    // On this object and its descendants, depth first in child order.
    template <class T>
    T* getBehaviourInChildren();
    template <class T>
    std::vector<T*> getBehavioursInChildren();
    template <class T>
    T* getBehaviourInRoot()
    {
        return root().getBehaviour<T>();
    }

    // Runs `operation` (with `args`) on the first behaviour of the class named `className` on
    // this object. False, and nothing happens, when there is no such class, behaviour or
    // operation; a class name nobody registered is also said in the log, once per engine for
    // each class and operation. For calls between modules that do not know each other's
    // classes.
    bool callOn(std::string_view className, std::string_view operation,
        const std::vector<std::string>& args = {});

    // Destroys the object, its children and behaviours now, or after `delay` seconds of scaled
    // game time.
    void destroy(float delay = 0.0f);
    bool destroyed() const { return !lifetime_.alive(); }
    std::shared_ptr<const bool> lifeToken() const { return lifetime_.token(); }

private:
    friend class Scene;

    template <class Fn>
    void forEachInHierarchy(Fn&& fn);
    void markDestroyed();

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    glm::vec3 localPosition_ {0.0f};
    glm::quat localRotation_ {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_ {1.0f};
    Lifetime lifetime_;
};

#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"

template <class Fn>
void SceneObject::forEachInHierarchy(Fn&& fn)
{
    fn(*this);
    // Index loop: fn may add children to objects it visits.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->forEachInHierarchy(fn);
}

template <class T>
T& SceneObject::addBehaviour()
{
    return static_cast<T&>(addBehaviour(scene_->registry().template classOf<T>()));
}

template <class T>
T* SceneObject::getBehaviour() const
{
    for (const auto& b : behaviours_)
        if (b->alive())
            if (T* typed = dynamic_cast<T*>(b.get()))
                return typed;
    return nullptr;
}

template <class T>
T* SceneObject::getBehaviourInChildren()
{
    if (T* own = getBehaviour<T>())
        return own;
    for (const auto& c : children_)
        if (T* found = c->getBehaviourInChildren<T>())
            return found;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getBehavioursInChildren()
{
    std::vector<T*> found;
    forEachInHierarchy([&](SceneObject& o) {
        for (const auto& b : o.behaviours_)
            if (b->alive())
                if (T* typed = dynamic_cast<T*>(b.get()))
                    found.push_back(typed);
    });
    return found;
}
