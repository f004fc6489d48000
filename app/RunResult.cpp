/*
 * Watches a run from outside and boils it down to one result line. Once a frame, afterFrame has
 * observe copy what the current scene's shot log and mission controller show, then folds those
 * copies and the characters' poses into the running hash. The copies outlive the scene they came
 * from, so line can still be asked for after the controller is gone.
 */
#include "app/RunResult.h"

#include "core/GameController.h"
#include "core/SaveKeys.h"
#include "core/ShotLog.h"
#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"

namespace {

GameController* missionController(Engine& engine)
{
    Scene* scene = engine.scene();
    SceneObject* holder = scene ? scene->findWithTag("GameController") : nullptr;
    return holder ? holder->getBehaviour<GameController>() : nullptr;
}

std::string textOf(const Ref<UiText>& label)
{
    return label ? label->text : std::string();
}

} // namespace

void RunResult::observe(Engine& engine)
{
    if (const ShotLog* log = engine.scene() ? engine.scene()->service<ShotLog>() : nullptr)
        shots_ = log->shots;
    // Searched for only while the reference is empty, so a scene without a controller is searched
    // again each frame.
    if (!controller_)
        controller_ = Ref<GameController>(missionController(engine));
    GameController* gc = controller_.get();
    // Without a controller the kills and texts keep their last values.
    if (!gc)
        return;
    kills_ = gc->criminalsKilled;
    if (gc->resultShown()) {
        // An empty mission text is stored as NONE, so hasResult stays false for it.
        mission_ = textOf(gc->MissionText).empty() ? "NONE" : textOf(gc->MissionText);
        detail_ = textOf(gc->MissionDetailsText);
    }
}

// What the frame left: its number, the characters' poses and the mission's result.
void RunResult::afterFrame(long frame, Engine& engine)
{
    // Observed first, so that a result shown in this frame is already in this frame's hash.
    observe(engine);
    hash_.addInteger(frame);
    hash_.addCharacters(engine.scene());
    hash_.addText(mission_);
    hash_.addText(detail_);
    hash_.addInteger(kills_);
}

std::string RunResult::line(int stage, KeyValueStore& store) const
{
    // Coins and lives are read from the store at this call, while the other figures were kept
    // during the run.
    return "result: " + mission_ + " detail=" + detail_ + " stage=" + std::to_string(stage)
        + " kills=" + std::to_string(kills_)
        + " coins=" + std::to_string(SaveKeys::read(store, SaveKeys::kCoins)) + " lives="
        + std::to_string(SaveKeys::read(store, SaveKeys::kLives)) + " hash=" + hash_.hex();
}
