#pragma once

#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/BoundCall.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"

#include <memory>
#include <string>
#include <vector>

// A behaviour for tests: it writes every hook and operation it runs to a journal, and has a
// field of every kind the scene files know.
class Probe : public Behaviour {
public:
    static constexpr const char* kClassName = "Probe";
    static void reflect(ClassBuilder<Probe>& c);

    // Journal entries are "label:event"; an empty label stands for the object's name.
    std::string label;
    bool flag = false;
    int count = 0;
    float speed = 0;
    glm::vec2 size {0};
    glm::vec3 offset {0};
    Color tint;
    ImageAsset picture;
    SoundClip sound;
    Ref<SceneObject> target;
    std::vector<Ref<SceneObject>> targets;
    Ref<UiText> text;
    Ref<Probe> other;
    std::vector<ImageAsset> pictures;
    std::vector<int> numbers;
    BoundCall call;

    // Where the hooks and operations are written; probes made while a TestWorld lives write
    // to its journal from their first hook on.
    std::vector<std::string>* journal = sink;
    static inline std::vector<std::string>* sink = nullptr;

    void ping() { note("ping"); }
    void say(const std::string& a) { note("say " + a); }
    void say2(const std::string& a, const std::string& b) { note("say2 " + a + " " + b); }
    void OnBulletFire() { note("OnBulletFire"); }
    void later() { note("later"); }

protected:
    void onLoaded() override { note("loaded"); }
    void onEnabled() override { note("enabled"); }
    void onStarted() override { note("started"); }
    void onPhysicsStep() override { note("step"); }
    void onFrame() override { note("frame"); }
    void onDisabled() override { note("disabled"); }
    void onOverlay(Overlay&) override { note("overlay"); }

private:
    void note(const std::string& event)
    {
        if (journal)
            journal->push_back((label.empty() ? object().name() : label) + ":" + event);
    }
};

// A headless engine with every game class registered, an in-memory store and an empty scene.
struct TestWorld {
    // scenesDir: where scene indexes and templates are looked up (the test data by default).
    explicit TestWorld(const std::string& scenesDir = LONGSHOT_TEST_DATA);
    ~TestWorld();

    Scene& scene() { return *engine->scene(); }
    NotificationCenter& center() { return NotificationCenter::DefaultCenter(scene()); }
    // Runs frames of 1/60 s.
    void frames(int count);
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

    // A probe whose journal entries are labelled with `label` (the object's name when empty).
    Probe& probe(SceneObject& on, const std::string& label = "");
    // Loads scene text; fails the test when it is refused.
    void loadText(const std::string& text);
    // The refusal message for scene text that must be refused.
    std::string refusal(const std::string& text);
    bool logged(const std::string& line) const;

    // Declared before the engine: the scene's behaviours write to them until it is gone.
    Log log;
    KeyValueStore store {":memory:", &log};
    BehaviourRegistry registry;
    std::vector<std::string> journal;
    std::unique_ptr<Engine> engine;
};
