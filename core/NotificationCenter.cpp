#include "core/NotificationCenter.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>

NotificationCenter& NotificationCenter::DefaultCenter(Scene& scene)
{
    // The remembered center lives with its scene: a scene change takes it away, and the next
    // call makes a new, empty one.
    if (NotificationCenter* center = scene.service<NotificationCenter>())
        return *center;
    SceneObject& holder = scene.createObject("Default Notification Center");
    auto& center = holder.addBehaviour<NotificationCenter>();
    scene.setService(center);
    return center;
}

void NotificationCenter::AddObserver(Behaviour& observer, const std::string& name)
{
    AddObserver(observer, name, nullptr);
}

void NotificationCenter::AddObserver(Behaviour& observer, const std::string& name, Behaviour*)
{
    if (name.empty()) {
        engine().log().write("Null name specified for notification in AddObserver.");
        return;
    }
    auto [entry, added] = notifications.try_emplace(name);
    if (added)
        entry->second.handler = engine().registry().opId(name);
    std::vector<Ref<Behaviour>>& list = entry->second.list;
    if (std::none_of(list.begin(), list.end(),
            [&](const Ref<Behaviour>& r) { return r.refersTo(&observer); }))
        list.emplace_back(&observer);
}

void NotificationCenter::RemoveObserver(Behaviour& observer, const std::string& name)
{
    auto entry = notifications.find(name);
    if (entry == notifications.end())
        return;
    std::erase_if(
        entry->second.list, [&](const Ref<Behaviour>& r) { return r.refersTo(&observer); });
    if (entry->second.list.empty())
        notifications.erase(entry);
}

void NotificationCenter::PostNotification(Behaviour* aSender, const std::string& aName)
{
    PostNotification(aSender, aName, {});
}

void NotificationCenter::PostNotification(
    Behaviour* aSender, const std::string& aName, std::map<std::string, std::any> aData)
{
    PostNotification(Notification {Ref<Behaviour>(aSender), aName, std::move(aData)});
}

void NotificationCenter::PostNotification(const Notification& aNotification)
{
    if (aNotification.name.empty()) {
        engine().log().write("Null name sent to PostNotification.");
        return;
    }
    auto entry = notifications.find(aNotification.name);
    if (entry == notifications.end()) {
        // Posts nobody observes are part of play (an escape with no one to tell): worth a line
        // only when chasing why a handler never ran.
        engine().log().debug("Notify list not found in PostNotification: " + aNotification.name);
        return;
    }
    // A handler may post again (nested delivery) and so grow the table; the walk works on a
    // copy of this list and prunes by identity afterwards.
    const OpId handler = entry->second.handler;
    const std::vector<Ref<Behaviour>> observers = entry->second.list;
    std::vector<Ref<Behaviour>> dead;
    for (const Ref<Behaviour>& observer : observers) {
        if (Behaviour* b = observer.get())
            deliver(b->object(), handler);
        else
            dead.push_back(observer);
    }
    if (dead.empty())
        return;
    auto again = notifications.find(aNotification.name);
    if (again != notifications.end())
        std::erase_if(again->second.list, [&](const Ref<Behaviour>& r) {
            return std::find(dead.begin(), dead.end(), r) != dead.end();
        });
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    auto entry = notifications.find(name);
    return entry == notifications.end() ? 0 : entry->second.list.size();
}

void NotificationCenter::deliver(SceneObject& object, OpId handler)
{
    if (handler == kNoOp)
        return;
    // Index loop: a handler may add behaviours to its own object.
    for (size_t i = 0; i < object.behaviourCount(); ++i) {
        Behaviour& b = object.behaviour(i);
        if (!b.alive())
            continue;
        if (const BehaviourClass::Operation* op = b.behaviourClass().operation(handler);
            op && op->arity == 0)
            op->invoke(b, nullptr);
    }
}
