#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameTime.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/render/CameraEffects.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/UiInput.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

class BehaviourRegistry;
class KeyValueStore;
class Log;
class Scene;

// The running game: clocks, random source, the overlay, one scene at a time, and the game
// session's own state that outlives scene loads.
// The registry, store and log are the caller's and must outlive the engine.
class Engine {
public:
    struct Settings {
        // Folder of the scene files; scene N is "scene<N>.json" in it.
        std::string scenesDir = "scenes";
        uint64_t seed = 1;
    };

    Engine(BehaviourRegistry& registry, KeyValueStore& store, Log& log, Settings settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    BehaviourRegistry& registry() const { return *registry_; }
    KeyValueStore& store() const { return *store_; }
    Log& log() const { return *log_; }
    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    Random& random() { return random_; }
    Overlay& overlay() { return overlay_; }
    const Settings& settings() const { return settings_; }
    // What the player did: the front end feeds it between frames.
    Input& input() { return input_; }
    TouchControls& touch() { return touch_; }
    AudioMixer& audio() { return audio_; }
    // The vision filters over the current camera (the full-screen pass draws them).
    CameraEffects& cameraEffects() { return cameraEffects_; }
    const CameraEffects& cameraEffects() const { return cameraEffects_; }

    // The screen (window or, headless, the nominal 1280x720) in pixels.
    glm::ivec2 screenSize() const { return {overlay_.screenWidth(), overlay_.screenHeight()}; }
    void setScreenSize(const glm::ivec2& size) { overlay_.setScreenSize(size.x, size.y); }

    // The running scene, or null before the first load.
    Scene* scene() const { return scene_.get(); }

    std::string sceneFile(int index) const;

    // Asks for scene `index`. During a frame it loads at the end of that frame; outside a frame
    // at once. A scene that fails to load is reported in the log and the current one stays.
    void loadScene(int index);
    // Heard as a scene asked for with loadScene begins to load, while the random source and
    // the store are as that scene will find them (a recording of the scene starts there).
    void setSceneLoadListener(std::function<void(int index)> listener)
    {
        sceneLoadListener_ = std::move(listener);
    }
    // Loads at once; on failure returns false with the reason (file, object path and field) and
    // keeps the current scene. index is what Scene::index() will say (-1 for a loose file).
    bool loadSceneFile(const std::string& path, int index, std::string* error);
    // The same from the text of a scene file; `label` names it in messages.
    bool loadSceneText(
        const std::string& text, const std::string& label, int index, std::string* error);
    // An empty scene for fixtures and tools; replaces the current one at once.
    Scene& createScene(std::string name);

    // The game session's state of type T: one per engine, made with T's default constructor at
    // its first use, kept across scene loads, and gone with the engine after its last scene (a
    // behaviour's disabled hook may still use it). The engine holds the game's session state
    // here without knowing its types; nothing is shared between two engines.
    template <class T>
    T& sessionState();

    // Writes `line` to the log the first time this engine is given it; later calls are silent.
    // For reports that would otherwise repeat every frame or every call.
    void logOnce(const std::string& line);

    // Runs one frame that lasted `unscaledSeconds` of real time.
    void runFrame(float unscaledSeconds);
    // What the last frame took of real time: all of it, and the physics world's steps in it
    // (the behaviours' physics-step hooks are the game's logic).
    struct FrameCost {
        double seconds = 0.0;
        double physicsSeconds = 0.0;
    };
    const FrameCost& lastFrameCost() const { return lastFrameCost_; }
    bool inFrame() const { return inFrame_; }

private:
    struct AnySessionState {
        virtual ~AnySessionState() = default;
    };
    template <class T>
    struct SessionStateOf : AnySessionState {
        T value;
    };

    bool take(std::unique_ptr<Scene> next, const std::string& reason, std::string* error);
    void replaceScene(std::unique_ptr<Scene> next);

    BehaviourRegistry* registry_;
    KeyValueStore* store_;
    Log* log_;
    Settings settings_;
    GameTime time_;
    Random random_;
    Overlay overlay_;
    Input input_;
    TouchControls touch_;
    UiInput uiInput_;
    AudioMixer audio_;
    CameraEffects cameraEffects_;
    // Declared before the scene, so that the scene is freed first and its disabled hooks still
    // find them.
    std::unordered_map<std::type_index, std::unique_ptr<AnySessionState>> sessionStates_;
    std::unordered_set<std::string> loggedOnce_;
    std::unique_ptr<Scene> scene_;
    int pendingLoad_ = -1;
    std::function<void(int index)> sceneLoadListener_;
    bool inFrame_ = false;
    FrameCost lastFrameCost_;
};

template <class T>
T& Engine::sessionState()
{
    std::unique_ptr<AnySessionState>& slot = sessionStates_[std::type_index(typeid(T))];
    if (!slot)
        slot = std::make_unique<SessionStateOf<T>>();
    return static_cast<SessionStateOf<T>&>(*slot).value;
}
