#include "engine/scene/Scene.h"

#include "engine/Engine.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/BoundCall.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cassert>

Scene::Scene(Engine& engine, std::string name, int index)
    : engine_(&engine)
    , name_(std::move(name))
    , index_(index)
    , physics_(std::make_unique<PhysicsWorld>(*this))
    , templates_(std::make_unique<SceneObject>(*this, "Templates"))
{
    templates_->active_ = false;
}

Scene::~Scene()
{
    // Index loop: a disabled hook may still make an object (and so a behaviour) on its way out.
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i]; b->alive() && b->live_) {
            b->live_ = false;
            b->onDisabled();
        }
}

BehaviourRegistry& Scene::registry() const
{
    return engine_->registry();
}

const GameTime& Scene::time() const
{
    return engine_->time();
}

SceneObject& Scene::createObject(std::string name, SceneObject* parent)
{
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& made = *object;
    attach(std::move(object), parent);
    return made;
}

void Scene::attach(std::unique_ptr<SceneObject> object, SceneObject* parent)
{
    object->parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(object));
    else
        roots_.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::detach(SceneObject& object)
{
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    auto it
        = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == &object; });
    assert(it != list.end() && "detach: the object is not where its parent says it is");
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

SceneObject* Scene::findTemplate(std::string_view name) const
{
    return templates_->findChild(name);
}

SceneObject* Scene::findPath(std::string_view path) const
{
    if (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : roots_)
        if (!root->destroyed() && root->name() == first)
            return slash == std::string_view::npos ? root.get()
                                                   : root->findPath(path.substr(slash + 1));
    return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const
{
    SceneObject* found = nullptr;
    forEachActive([&](SceneObject& o) {
        if (!found && o.compareTag(tag))
            found = &o;
    });
    return found;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const
{
    std::vector<SceneObject*> found;
    forEachActive([&](SceneObject& o) {
        if (o.compareTag(tag))
            found.push_back(&o);
    });
    return found;
}

SceneObject* Scene::findByName(std::string_view name) const
{
    SceneObject* found = nullptr;
    forEachActive([&](SceneObject& o) {
        if (!found && o.name() == name)
            found = &o;
    });
    return found;
}

void Scene::registerBehaviour(Behaviour& behaviour)
{
    behaviours_.push_back(&behaviour);
    refresh(behaviour);
}

void Scene::refresh(Behaviour& b)
{
    if (!awake_ || !b.alive())
        return;
    const bool objectActive = b.object().activeInHierarchy();
    if (objectActive && !b.loaded_) {
        b.loaded_ = true;
        b.onLoaded();
    }
    const bool shouldLive = b.alive() && b.enabled_ && b.object().activeInHierarchy();
    if (shouldLive && !b.live_) {
        b.live_ = true;
        b.onEnabled();
    } else if (!shouldLive && b.live_) {
        b.live_ = false;
        b.onDisabled();
    }
}

void Scene::awaken()
{
    awake_ = true;
    // Index loop: onLoaded may make new objects, which register (and load) themselves.
    for (size_t i = 0; i < behaviours_.size(); ++i)
        refresh(*behaviours_[i]);
}

void Scene::delayedCall(Behaviour& target, const BehaviourClass::Operation& op, float seconds)
{
    delayedCalls_.schedule(target, op, time().time() + std::max(seconds, 0.0f));
}

void Scene::destroyLater(SceneObject& object, float seconds)
{
    timedDestructions_.push_back({time().time() + seconds, Ref<SceneObject>(&object)});
}

template <class Hook>
void Scene::runHook(Hook hook)
{
    // Behaviours made during the walk are appended and not yet started, so the count taken
    // here is all that may run.
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (b->started_ && b->live_ && b->alive())
            hook(*b);
    }
}

void Scene::startPending()
{
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->started_ && b->live_ && b->alive()) {
            b->started_ = true;
            b->onStarted();
        }
    }
}

void Scene::physicsStep()
{
    runHook([](Behaviour& b) { b.onPhysicsStep(); });
}

void Scene::frame()
{
    runHook([](Behaviour& b) { b.onFrame(); });
}

void Scene::runDue()
{
    const double now = time().time();
    delayedCalls_.runDue(now);
    std::vector<Ref<SceneObject>> due;
    auto it = std::remove_if(
        timedDestructions_.begin(), timedDestructions_.end(), [&](TimedDestruction& t) {
            if (t.due > now && t.object)
                return false;
            due.push_back(t.object);
            return true;
        });
    timedDestructions_.erase(it, timedDestructions_.end());
    for (Ref<SceneObject>& object : due)
        if (object)
            object->destroy();
}

void Scene::overlay(Overlay& overlay)
{
    runHook([&](Behaviour& b) { b.onOverlay(overlay); });
}

void Scene::endFrame()
{
    if (!anyDestroyed_)
        return;
    anyDestroyed_ = false;
    std::erase_if(behaviours_, [](Behaviour* b) { return !b->alive(); });
    sweep(roots_);
    sweep(templates_->children_);
}

void Scene::sweep(std::vector<std::unique_ptr<SceneObject>>& list)
{
    std::erase_if(list, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed(); });
    for (auto& o : list)
        sweep(o->children_);
}

namespace {

template <class K, class V>
V* lookup(const std::vector<std::pair<const K*, V*>>& map, const K* key)
{
    for (const auto& [from, to] : map)
        if (from == key)
            return to;
    return nullptr;
}

void remapReferences(Behaviour& copy,
    const std::vector<std::pair<const Behaviour*, Behaviour*>>& behaviourMap,
    const std::vector<std::pair<const SceneObject*, SceneObject*>>& objectMap)
{
    auto remapObject = [&](Ref<SceneObject>& ref) {
        if (SceneObject* to = lookup(objectMap, static_cast<const SceneObject*>(ref.get())))
            ref = Ref<SceneObject>(to);
    };
    for (const BehaviourClass::Field& f : copy.behaviourClass().fields()) {
        if (f.kind == BehaviourClass::Kind::Behaviour) {
            f.remap(copy, [&](Behaviour* old) {
                Behaviour* to = lookup(behaviourMap, static_cast<const Behaviour*>(old));
                return to ? to : old;
            });
        } else if (f.kind == BehaviourClass::Kind::Call) {
            void* at = f.address(copy);
            auto remapCall = [&](BoundCall& call) {
                if (Behaviour* to
                    = lookup(behaviourMap, static_cast<const Behaviour*>(call.target.get())))
                    call.target = Ref<Behaviour>(to);
            };
            if (f.list)
                for (BoundCall& call : *static_cast<std::vector<BoundCall>*>(at))
                    remapCall(call);
            else
                remapCall(*static_cast<BoundCall*>(at));
        } else if (f.kind == BehaviourClass::Kind::Object) {
            void* at = f.address(copy);
            if (f.list)
                for (Ref<SceneObject>& ref : *static_cast<std::vector<Ref<SceneObject>>*>(at))
                    remapObject(ref);
            else
                remapObject(*static_cast<Ref<SceneObject>*>(at));
        }
    }
}

} // namespace

std::unique_ptr<SceneObject> Scene::copyTree(const SceneObject& original,
    std::vector<std::pair<const Behaviour*, Behaviour*>>& behaviourMap,
    std::vector<std::pair<const SceneObject*, SceneObject*>>& objectMap)
{
    auto copy = std::make_unique<SceneObject>(*this, original.name_);
    copy->tag_ = original.tag_;
    copy->active_ = original.active_;
    copy->localPosition_ = original.localPosition_;
    copy->localRotation_ = original.localRotation_;
    copy->localScale_ = original.localScale_;
    objectMap.emplace_back(&original, copy.get());
    for (const auto& b : original.behaviours_) {
        if (!b->alive())
            continue;
        std::unique_ptr<Behaviour> clone = b->class_->clone(*b);
        clone->object_ = copy.get();
        clone->class_ = b->class_;
        behaviourMap.emplace_back(b.get(), clone.get());
        copy->behaviours_.push_back(std::move(clone));
    }
    for (const auto& c : original.children_) {
        if (c->destroyed())
            continue;
        std::unique_ptr<SceneObject> child = copyTree(*c, behaviourMap, objectMap);
        child->parent_ = copy.get();
        copy->children_.push_back(std::move(child));
    }
    return copy;
}

SceneObject& Scene::instantiate(const SceneObject& original, const glm::vec3& position,
    const glm::quat& rotation, SceneObject* parent)
{
    std::vector<std::pair<const Behaviour*, Behaviour*>> behaviourMap;
    std::vector<std::pair<const SceneObject*, SceneObject*>> objectMap;
    std::unique_ptr<SceneObject> copy = copyTree(original, behaviourMap, objectMap);
    for (const auto& [from, to] : behaviourMap)
        remapReferences(*to, behaviourMap, objectMap);
    SceneObject& made = *copy;
    attach(std::move(copy), parent);
    made.setPosition(position);
    made.setRotation(rotation);
    // Registered only now, with the whole copy in place and its references rewritten, so its
    // onLoaded hooks see a finished object.
    for (const auto& [from, to] : behaviourMap)
        registerBehaviour(*to);
    return made;
}
