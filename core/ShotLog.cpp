/*
 * Returns the log registered with the scene, or creates and registers one so later calls share it.
 */
#include "core/ShotLog.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

ShotLog& ShotLog::of(Scene& scene)
{
    if (ShotLog* log = scene.service<ShotLog>())
        return *log;
    SceneObject& holder = scene.createObject("Shot Log");
    auto& log = holder.addBehaviour<ShotLog>();
    scene.setService(log);
    return log;
}
