#include "engine/Engine.h"

#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneObject.h"

#include <cassert>
#include <chrono>
#include <vector>

namespace {

void addSoundsOf(Behaviour& behaviour, std::vector<std::string>& names)
{
    for (const BehaviourClass::Field& f : behaviour.behaviourClass().fields()) {
        if (f.kind != BehaviourClass::Kind::Sound)
            continue;
        void* address = f.address(behaviour);
        if (f.list)
            for (const SoundClip& clip : *static_cast<std::vector<SoundClip>*>(address))
                names.push_back(clip.name);
        else
            names.push_back(static_cast<SoundClip*>(address)->name);
    }
}

// Every sound the scene's behaviours name, its templates' too: what its frames may play.
std::vector<std::string> soundsOf(Scene& scene)
{
    std::vector<std::string> names;
    std::vector<SceneObject*> trees {&scene.templateHolder()};
    for (size_t i = 0; i < scene.rootCount(); ++i)
        trees.push_back(&scene.rootObject(i));
    for (SceneObject* tree : trees)
        for (Behaviour* b : tree->getBehavioursInChildren<Behaviour>())
            addSoundsOf(*b, names);
    return names;
}

} // namespace

Engine::Engine(BehaviourRegistry& registry, KeyValueStore& store, Log& log, Settings settings)
    : registry_(&registry)
    , store_(&store)
    , log_(&log)
    , settings_(std::move(settings))
    , random_(settings_.seed)
{ }

Engine::~Engine() = default;

std::string Engine::sceneFile(int index) const
{
    return settings_.scenesDir + "/scene" + std::to_string(index) + ".json";
}

void Engine::loadScene(int index)
{
    if (inFrame_) {
        pendingLoad_ = index;
        return;
    }
    if (sceneLoadListener_)
        sceneLoadListener_(index);
    std::string error;
    if (!loadSceneFile(sceneFile(index), index, &error))
        log_->write("scene " + std::to_string(index) + " not loaded: " + error);
}

bool Engine::loadSceneFile(const std::string& path, int index, std::string* error)
{
    std::string reason;
    std::unique_ptr<Scene> next = SceneLoader(*this).load(path, index, reason);
    return take(std::move(next), reason, error);
}

bool Engine::loadSceneText(
    const std::string& text, const std::string& label, int index, std::string* error)
{
    std::string reason;
    std::unique_ptr<Scene> next = SceneLoader(*this).loadText(text, label, index, reason);
    return take(std::move(next), reason, error);
}

bool Engine::take(std::unique_ptr<Scene> next, const std::string& reason, std::string* error)
{
    if (!next) {
        if (error)
            *error = reason;
        return false;
    }
    replaceScene(std::move(next));
    return true;
}

Scene& Engine::createScene(std::string name)
{
    replaceScene(std::make_unique<Scene>(*this, std::move(name), -1));
    return *scene_;
}

void Engine::replaceScene(std::unique_ptr<Scene> next)
{
    assert(!inFrame_
        && "a scene cannot be replaced inside a frame: use loadScene, which waits for its end");
    // The old scene goes first, so its behaviours' disabled hooks run before the new scene's
    // behaviours load, and nothing of it is left when they do.
    scene_.reset();
    cameraEffects_.reset();
    scene_ = std::move(next);
    // Before the behaviours load: a sound played on awake, or by a shot, finds its clip made.
    audio_.prepareClips(soundsOf(*scene_));
    scene_->awaken();
    touch_.prepare(*scene_);
}

void Engine::logOnce(const std::string& line)
{
    if (loggedOnce_.insert(line).second)
        log_->write(line);
}

void Engine::runFrame(float unscaledSeconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    Clock::duration physics {0};
    time_.beginFrame(unscaledSeconds);
    // Before the scene's frame: a filter switched on in this frame shows from the next.
    cameraEffects_.advance(unscaledSeconds);
    // First, so a sound that ended during the last frame reads as stopped in this one. Does
    // nothing while a sound card pulls the mixer.
    audio_.advance(unscaledSeconds);
    if (scene_) {
        inFrame_ = true;
        Scene& scene = *scene_;
        scene.lines().expire(time_.time());
        touch_.update(scene, input_, screenSize());
        uiInput_.update(scene, input_, screenSize());
        scene.startPending();
        while (time_.takePhysicsStep()) {
            scene.physicsStep();
            const Clock::time_point stepBegin = Clock::now();
            scene.physics().step(time_.fixedDeltaTime());
            physics += Clock::now() - stepBegin;
        }
        scene.frame();
        scene.runDue();
        overlay_.clear();
        scene.overlay(overlay_);
        scene.endFrame();
        inFrame_ = false;
    }
    input_.beginFrame();
    if (pendingLoad_ >= 0) {
        const int index = pendingLoad_;
        pendingLoad_ = -1;
        loadScene(index);
    }
    lastFrameCost_ = {std::chrono::duration<double>(Clock::now() - begin).count(),
        std::chrono::duration<double>(physics).count()};
}
