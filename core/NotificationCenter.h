#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/BehaviourClass.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <any>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// The scene-wide bus: behaviours publish named notifications and subscribe to them by name,
// without references to each other. A post of "N" runs the operation "N" of every behaviour on
// each subscribed observer's object, synchronously, before the post returns.
class NotificationCenter : public Behaviour {
public:
    static constexpr const char* kClassName = "NotificationCenter";
    static void reflect(ClassBuilder<NotificationCenter>&) { }

    struct Notification {
        Ref<Behaviour> sender;
        std::string name;
        std::map<std::string, std::any> data;
    };

    // The running scene's center; made on first use in each scene, on an object of its own.
    static NotificationCenter& DefaultCenter(Scene& scene);

    void AddObserver(Behaviour& observer, const std::string& name);
    // The sender is accepted and not used: there is no filtering by sender.
    void AddObserver(Behaviour& observer, const std::string& name, Behaviour* sender);
    void RemoveObserver(Behaviour& observer, const std::string& name);

    void PostNotification(Behaviour* aSender, const std::string& aName);
    void PostNotification(
        Behaviour* aSender, const std::string& aName, std::map<std::string, std::any> aData);
    void PostNotification(const Notification& aNotification);

    // How many observers are listed under a name (dead ones included until the next post).
    size_t observerCount(const std::string& name) const;
    bool hasEntry(const std::string& name) const { return notifications.count(name) != 0; }

private:
    struct Observers {
        OpId handler = kNoOp;
        std::vector<Ref<Behaviour>> list;
    };

    void deliver(SceneObject& object, OpId handler);

    std::unordered_map<std::string, Observers> notifications;
};
