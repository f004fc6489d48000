/*
 * Keeps a scene's tree of objects and the lists through which their behaviours receive hooks, and
 * takes both from creation to freeing. attach() places an object, registerBehaviour() lists a
 * behaviour, and refresh() decides whether it is loaded and live; runHook() then calls only
 * started, live ones. Destruction has two steps: noteDestroyed() queues an object and endFrame()
 * frees it, so raw pointers hold in between. A slot in a list is emptied first and closed up
 * later, which lets a walk by index go on while members leave.
 */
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
    // The templates' parent is inactive and is never attached, so it is not among roots_ and
    // findPath() does not reach what is below it.
    templates_->active_ = false;
}

Scene::~Scene()
{
    // Index loop: a disabled hook may still make an object (and so a behaviour) on its way out.
    for (size_t i = 0; i < behaviours_.members.size(); ++i)
        if (Behaviour* b = behaviours_.members[i]; b && b->alive() && b->live_) {
            // Cleared before the hook, as in refresh(), so the behaviour already counts as not
            // live while onDisabled runs. This happens in the destructor's body, while the scene's
            // members still exist.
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
    // The reference is taken before ownership moves into the tree; the object itself stays where
    // it is in memory.
    SceneObject& made = *object;
    attach(std::move(object), parent);
    return made;
}

// Takes ownership and appends, so the object becomes the last of its siblings. Its behaviours are
// not registered here: instantiate() does that afterwards, once the copy is complete.
void Scene::attach(std::unique_ptr<SceneObject> object, SceneObject* parent)
{
    noteChange();
    object->parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(object));
    else
        roots_.push_back(std::move(object));
}

// Hands the object and all below it to the caller, leaving the order of the remaining siblings as
// it was. Only the tree changes: the behaviours stay in the scene's lists.
std::unique_ptr<SceneObject> Scene::detach(SceneObject& object)
{
    noteChange();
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

// Matches the first part of the path against the roots and leaves the rest to the object found:
// "/Street/Shop/Door" looks for the root "Street", then asks it for "Shop/Door". One leading slash
// is optional. The first root of that name that is not destroyed decides the result, even if the
// rest is not found below it.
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
    // The walk has no early exit, so the test of found is what keeps the first match from being
    // replaced by later ones.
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

// Gives the behaviour its place in the list of all, the list of its class and the list of each
// hook its class has not left, and stores each place on the behaviour so that it can be removed
// without a search. It also queues for startPending(). Register a behaviour only once.
void Scene::registerBehaviour(Behaviour& behaviour)
{
    noteChange();
    behaviour.sceneSlot_ = behaviours_.members.size();
    behaviours_.members.push_back(&behaviour);
    Slots& sameClass = byClass_[&behaviour.behaviourClass()];
    behaviour.classSlot_ = sameClass.members.size();
    sameClass.members.push_back(&behaviour);
    const auto known = leftOut_.find(&behaviour.behaviourClass());
    const unsigned leftOut = known == leftOut_.end() ? 0u : known->second;
    for (size_t h = 0; h < kHooks; ++h) {
        // Bit h stands for hook h: a class that has left hook 2 has the value 4 set. The slot for
        // a skipped hook is not written, which is why freeObject() checks it before use.
        if (leftOut & (1u << h))
            continue;
        behaviour.hookSlots_[h] = hooks_[h].members.size();
        hooks_[h].members.push_back(&behaviour);
    }
    unstarted_.push_back(&behaviour);
    // Last, because it may call onLoaded and onEnabled, which may register further behaviours; by
    // now this one is in its lists.
    refresh(behaviour);
}

void Scene::noteDestroyed(SceneObject& object)
{
    noteChange();
    destroyed_.push_back(&object);
}

// Collects the active behaviours that pass the test, one class at a time, then arranges them by
// their objects' places in the tree and, within an object, in the object's own order.
std::vector<Behaviour*> Scene::activeOfKind(
    std::type_index kind, bool (*is)(const Behaviour&)) const
{
    std::vector<std::pair<SceneObject*, Behaviour*>> found;
    for (const auto& [cls, slots] : byClass_) {
        // Closed-up lists may still have holes, so a sample is the first entry that is not null. A
        // class with none is passed over and nothing is remembered for it.
        const auto first = std::find_if(slots.members.begin(), slots.members.end(),
            [](const Behaviour* b) { return b != nullptr; });
        if (first == slots.members.end())
            continue;
        // One sample answers for the whole class, since its behaviours share a C++ type. The
        // answer is kept for each pair of kind and class, so the test runs once per pair.
        const auto [known, fresh] = kinds_.try_emplace({kind, cls}, false);
        if (fresh)
            known->second = is(**first);
        if (!known->second)
            continue;
        for (Behaviour* b : slots.members)
            if (b && b->alive() && b->object().activeInHierarchy())
                found.emplace_back(&b->object(), b);
    }
    std::vector<SceneObject*> objects;
    for (const auto& [o, b] : found)
        objects.push_back(o);
    sortInSceneOrder(objects);
    // An object with two matching behaviours was listed twice. Sorting has put the two side by
    // side, as unique() needs.
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    // Each object's behaviours in its own order.
    std::vector<const Behaviour*> wanted;
    for (const auto& [o, b] : found)
        wanted.push_back(b);
    // Sorted by address only to allow the binary search below; the order of the result comes from
    // the objects and their behaviours_.
    std::sort(wanted.begin(), wanted.end());
    std::vector<Behaviour*> ordered;
    ordered.reserve(found.size());
    for (SceneObject* o : objects)
        for (const auto& b : o->behaviours_)
            if (std::binary_search(wanted.begin(), wanted.end(), b.get()))
                ordered.push_back(b.get());
    return ordered;
}

// Brings the hooks in line with the current state and may be called at any time: with nothing
// changed it does nothing. Before awaken() it has no effect. onLoaded runs once, when the object
// is first active, even if the behaviour itself is disabled; onEnabled and onDisabled follow each
// change of live_. A behaviour already destroyed returns at once, without onDisabled.
void Scene::refresh(Behaviour& b)
{
    if (!awake_ || !b.alive())
        return;
    const bool objectActive = b.object().activeInHierarchy();
    if (objectActive && !b.loaded_) {
        // Each flag is set before its hook, so a refresh() started from inside the hook does not
        // call it a second time.
        b.loaded_ = true;
        b.onLoaded();
    }
    // Worked out afresh rather than from objectActive, because onLoaded may have disabled or
    // destroyed the behaviour or deactivated its object.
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
    // Set before the loop, so behaviours registered by a hook are refreshed at once by
    // registerBehaviour(). When the loop reaches them too, refresh() finds nothing left to do.
    awake_ = true;
    // Index loop: onLoaded may make new objects, which register (and load) themselves.
    for (size_t i = 0; i < behaviours_.members.size(); ++i)
        if (Behaviour* b = behaviours_.members[i])
            refresh(*b);
}

void Scene::delayedCall(Behaviour& target, const BehaviourClass::Operation& op, float seconds)
{
    // A negative delay counts as none: at time 10, -2 seconds gives a due time of 10, not 8, so
    // the call does not jump ahead of others already due at 10.
    delayedCalls_.schedule(target, op, time().time() + std::max(seconds, 0.0f));
}

// Even with no delay the object lives until the next runDue(). The entry holds a Ref, so an object
// destroyed earlier by other means does no harm.
void Scene::destroyLater(SceneObject& object, float seconds)
{
    timedDestructions_.push_back({time().time() + seconds, Ref<SceneObject>(&object)});
}

template <class Call>
void Scene::runHook(Hook hook, Call call)
{
    const size_t h = static_cast<size_t>(hook);
    Slots& takers = hooks_[h];
    // Behaviours made during the walk are appended and not yet started, so the count taken
    // here is all that may run.
    const size_t count = takers.members.size();
    for (size_t i = 0; i < count; ++i) {
        // Read by index each time, since a hook that makes behaviours may move the vector. Null
        // marks one that has left.
        Behaviour* b = takers.members[i];
        if (b && b->started_ && b->live_ && b->alive())
            call(*b);
    }
    // Closing up renumbers the slots, so it has to wait until the walk is over.
    closeUp(takers, [h](Behaviour& b) -> size_t& { return b.hookSlots_[h]; });
}

// Takes the behaviour out of a hook's list and bars its whole class from joining later, so it is
// right only for a hook the class makes no use of. The behaviour must still hold its slot, because
// vacate() goes by the index alone.
void Scene::leavesOut(Behaviour& behaviour, Hook hook)
{
    const size_t h = static_cast<size_t>(hook);
    leftOut_[&behaviour.behaviourClass()] |= 1u << h;
    // Only vacated: the list may be being walked. Each other behaviour of the class leaves
    // the same way when its turn comes, and those made from now on never join.
    vacate(hooks_[h], behaviour.hookSlots_[h]);
}

// Calls onStarted once for each waiting behaviour that is live. One that is alive but not live
// keeps waiting, and a destroyed one is dropped. Until then runHook() passes them all over.
void Scene::startPending()
{
    // Behaviours made by an onStarted are appended and wait for the next frame.
    const size_t count = unstarted_.size();
    std::vector<Behaviour*> waiting;
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = unstarted_[i];
        if (!b->alive())
            continue;
        if (!b->live_) {
            waiting.push_back(b);
            continue;
        }
        b->started_ = true;
        b->onStarted();
    }
    // Those still waiting come first and the newly made ones follow, so the order of registration
    // is kept.
    waiting.insert(
        waiting.end(), unstarted_.begin() + static_cast<std::ptrdiff_t>(count), unstarted_.end());
    unstarted_ = std::move(waiting);
}

void Scene::physicsStep()
{
    runHook(Hook::PhysicsStep, [](Behaviour& b) { b.onPhysicsStep(); });
}

void Scene::frame()
{
    runHook(Hook::Frame, [](Behaviour& b) { b.onFrame(); });
}

void Scene::runDue()
{
    const double now = time().time();
    // Delayed calls come before timed destructions, so an operation due at the same moment as its
    // object's destruction still runs.
    delayedCalls_.runDue(now);
    std::vector<Ref<SceneObject>> due;
    auto it = std::remove_if(
        timedDestructions_.begin(), timedDestructions_.end(), [&](TimedDestruction& t) {
            // An entry leaves the list when its time has come or its object is already gone.
            if (t.due > now && t.object)
                return false;
            due.push_back(t.object);
            return true;
        });
    timedDestructions_.erase(it, timedDestructions_.end());
    // Destroying starts only after the list is settled, so a destroyLater() made meanwhile cannot
    // disturb the removal. Each Ref is tested again because destroying one object may have ended
    // another.
    for (Ref<SceneObject>& object : due)
        if (object)
            object->destroy();
}

void Scene::overlay(Overlay& overlay)
{
    runHook(Hook::Overlay, [&](Behaviour& b) { b.onOverlay(overlay); });
}

void Scene::endFrame()
{
    if (destroyed_.empty())
        return;
    // An object destroyed after (or with) one above it goes with that one; all are still there
    // to be asked until the first is freed.
    const std::vector<SceneObject*> destroyed = std::exchange(destroyed_, {});
    std::vector<SceneObject*> tops;
    for (SceneObject* o : destroyed) {
        bool under = false;
        // If A and its child B are both destroyed, only A goes into tops. Freeing A frees B, and a
        // second freeObject() for B would use a dead pointer.
        for (const SceneObject* p = o->parent_; p && !under; p = p->parent_)
            under = p->destroyed();
        if (!under)
            tops.push_back(o);
    }
    for (SceneObject* o : tops)
        freeObject(*o);
}

// Removes each behaviour in the hierarchy from every list that points to it, and only then erases
// the owner's pointer, which frees the whole tree.
void Scene::freeObject(SceneObject& object)
{
    object.forEachInHierarchy([&](SceneObject& o) {
        for (const auto& b : o.behaviours_) {
            // A started behaviour has already left unstarted_, so the search is needed only for
            // the others.
            if (!b->started_)
                std::erase(unstarted_, b.get());
            empty(behaviours_, b->sceneSlot_, [](Behaviour& m) -> size_t& { return m.sceneSlot_; });
            empty(byClass_.at(&b->behaviourClass()), b->classSlot_,
                [](Behaviour& m) -> size_t& { return m.classSlot_; });
            // A behaviour may never have joined this hook or may have left it, and its stored slot
            // may now belong to another. It is emptied only if the list really holds this
            // behaviour there.
            for (size_t h = 0; h < kHooks; ++h)
                if (Slots& takers = hooks_[h]; b->hookSlots_[h] < takers.members.size()
                    && takers.members[b->hookSlots_[h]] == b.get())
                    empty(takers, b->hookSlots_[h],
                        [h](Behaviour& m) -> size_t& { return m.hookSlots_[h]; });
        }
    });
    // From the end: a copy made and gone again is one of the last.
    auto& list = object.parent_ ? object.parent_->children_ : roots_;
    const auto it = std::find_if(
        list.rbegin(), list.rend(), [&](const auto& o) { return o.get() == &object; });
    assert(it != list.rend() && "freeObject: the object is not where its parent says it is");
    // A reverse iterator's base() is one place further on, hence next(): for the last of three,
    // next(it).base() points to index 2.
    list.erase(std::next(it).base());
}

template <class SlotOf>
void Scene::empty(Slots& slots, size_t slot, SlotOf slotOf)
{
    vacate(slots, slot);
    closeUp(slots, slotOf);
}

// Leaves a hole instead of erasing, so the other members' stored slots stay right. The slot must
// be occupied, or the count of holes goes wrong.
void Scene::vacate(Slots& slots, size_t slot)
{
    slots.members[slot] = nullptr;
    ++slots.empty;
}

// Removes the holes once they fill more than half the list and gives the members their new slots
// through slotOf. With 10 places, 5 holes are left alone and 6 are closed up. This spreads the
// cost over many removals and keeps the members in order. slotOf must name the slot field that
// belongs to this list.
template <class SlotOf>
void Scene::closeUp(Slots& slots, SlotOf slotOf)
{
    if (slots.empty * 2 <= slots.members.size())
        return;
    std::erase(slots.members, nullptr);
    slots.empty = 0;
    for (size_t i = 0; i < slots.members.size(); ++i)
        slotOf(*slots.members[i]) = i;
}

// Orders objects as a walk of the tree meets them, parents before children. Each gets a key of
// places from the root down, and the keys are compared item by item: the object at {2, 0} comes
// before its child at {2, 0, 3}, and both before {2, 1}.
void Scene::sortInSceneOrder(std::vector<SceneObject*>& objects) const
{
    if (objects.size() < 2)
        return;
    // Each object's path of places from its root; the roots' places are found in one pass.
    std::vector<const SceneObject*> roots;
    for (const SceneObject* o : objects) {
        while (o->parent_)
            o = o->parent_;
        roots.push_back(o);
    }
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    // A root that is not in roots_ keeps the place roots_.size(), so objects below it sort after
    // the rest.
    std::vector<size_t> rootPlace(roots.size(), roots_.size());
    for (size_t i = 0; i < roots_.size(); ++i)
        if (const auto at = std::lower_bound(roots.begin(), roots.end(), roots_[i].get());
            at != roots.end() && *at == roots_[i].get())
            rootPlace[static_cast<size_t>(at - roots.begin())] = i;
    std::vector<std::pair<std::vector<size_t>, SceneObject*>> keyed;
    keyed.reserve(objects.size());
    for (SceneObject* o : objects) {
        std::vector<size_t> path;
        const SceneObject* at = o;
        for (; at->parent_; at = at->parent_) {
            const auto& siblings = at->parent_->children_;
            path.push_back(static_cast<size_t>(std::find_if(siblings.begin(), siblings.end(),
                                                   [&](const auto& c) { return c.get() == at; })
                - siblings.begin()));
        }
        path.push_back(rootPlace[static_cast<size_t>(
            std::lower_bound(roots.begin(), roots.end(), at) - roots.begin())]);
        // The places were gathered from the object upwards, but comparison has to begin at the
        // root.
        std::reverse(path.begin(), path.end());
        keyed.emplace_back(std::move(path), o);
    }
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        objects[i] = keyed[i].second;
}

namespace {

// A linear search that gives null for a key not in the map. An empty reference arrives as a null
// key, matches nothing and is left as it is.
template <class K, class V>
V* lookup(const std::vector<std::pair<const K*, V*>>& map, const K* key)
{
    for (const auto& [from, to] : map)
        if (from == key)
            return to;
    return nullptr;
}

// Points the copy's references at the new objects and behaviours wherever the old target was
// copied too; references to things outside the copied tree keep their target. It sees only fields
// listed in the class's reflect. The casts from void* rely on the kind and list flag matching the
// member's C++ type.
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
                // remap stores whatever this returns, so a target outside the tree has to be
                // handed back; null would clear the reference.
                return to ? to : old;
            });
        } else if (f.kind == BehaviourClass::Kind::Call) {
            void* at = f.address(copy);
            auto remapCall = [&](BoundCall& call) {
                // Only the target changes: the copied behaviour has the same class, so op and args
                // still fit.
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

// Copies an object and all below it, leaving out what is destroyed, and records each old and new
// pair in the maps. References still point to the originals and nothing is registered yet;
// instantiate() does both once the tree is whole.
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
        // The clone is tied to its new object here; later steps reach its class through class_ and
        // its place in the scene through object_.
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

// Copies the tree, rewrites its references, places it, and then registers its behaviours. The
// rewriting needs complete maps, since a behaviour may refer to one copied after it.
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
    // Set after attach(), so the parent is already known. These replace the root's copied position
    // and rotation, while its scale stays as in the original.
    made.setPosition(position);
    made.setRotation(rotation);
    // Registered only now, with the whole copy in place and its references rewritten, so its
    // onLoaded hooks see a finished object.
    for (const auto& [from, to] : behaviourMap)
        registerBehaviour(*to);
    return made;
}
