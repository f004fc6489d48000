/*
 * Each frame turns the rotors, then takes one of two courses by comparing spawned with
 * numberOfEnemiesToDrop. While drops remain, flyAndDrop moves the helicopter, runs down the start
 * delay and then fills timer until drop makes a copy and empties it. After the last drop the
 * helicopter only flies, at double speed.
 */
#include "vehicles/HelicopterScript.h"

#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"

#include <string>

void HelicopterScript::reflect(ClassBuilder<HelicopterScript>& c)
{
    c.field("numberOfEnemiesToDrop", &HelicopterScript::numberOfEnemiesToDrop)
        .check(atLeast(0))
        .field("speed", &HelicopterScript::speed)
        .field("startAfterdelay", &HelicopterScript::startAfterdelay)
        .field("timeToSpawn", &HelicopterScript::timeToSpawn)
        .check(atLeast(0))
        .field("enemy", &HelicopterScript::enemy)
        .check([](const HelicopterScript& h) -> std::string {
            // The template and the drop point are demanded only when there is something to drop,
            // so a helicopter with a count of 0 may leave both empty.
            return h.numberOfEnemiesToDrop > 0 && !h.enemy ? "must be set to drop enemies" : "";
        })
        .field("spawnPosition", &HelicopterScript::spawnPosition)
        .check([](const HelicopterScript& h) -> std::string {
            return h.numberOfEnemiesToDrop > 0 && !h.spawnPosition ? "must be set to drop enemies"
                                                                   : "";
        })
        .field("Fan", &HelicopterScript::Fan)
        .field("Fan2", &HelicopterScript::Fan2)
        .field("timer", &HelicopterScript::timer)
        .field("spawned", &HelicopterScript::spawned);
}

void HelicopterScript::onStarted()
{
    // Starts the timer full, replacing any value set in the scene, so the first drop waits for
    // startAfterdelay alone.
    timer = timeToSpawn;
}

void HelicopterScript::onFrame()
{
    const float deltaTime = engine().time().deltaTime();
    // At 60 frames a second this is 1; at 30 it is 2, so a speed of 0.1 moves 0.2 units in that
    // longer frame.
    const float frames = deltaTime * kFramesPerSecond;
    spinRotors(frames);
    if (spawned < numberOfEnemiesToDrop)
        flyAndDrop(deltaTime, frames);
    else
        fly(2.0f * speed * frames);
}

void HelicopterScript::spinRotors(float frames)
{
    if (SceneObject* fan = Fan.get())
        fan->rotate({0.0f, 0.0f, kFanTurn * frames});
    if (SceneObject* fan = Fan2.get())
        fan->rotate({0.0f, 0.0f, kFan2Turn * frames});
}

void HelicopterScript::flyAndDrop(float deltaTime, float frames)
{
    fly(speed * frames);
    // The frame that uses up the delay returns as well, so the first drop comes on the next frame
    // at the earliest.
    if (startAfterdelay > 0.0f) {
        startAfterdelay -= deltaTime;
        return;
    }
    timer += deltaTime;
    if (timer >= timeToSpawn)
        drop();
}

void HelicopterScript::drop()
{
    const SceneObject* original = enemy.get();
    const SceneObject* point = spawnPosition.get();
    if (original && point) {
        SceneObject& copy
            = scene().instantiate(*original, point->position(), original->localRotation());
        if (const SceneObject* player = scene().findWithTag(kPlayerTag))
            copy.lookAt(player->position());
    }
    // Timer and count advance even when the template or the point is gone; otherwise the
    // helicopter would stay in its dropping phase for good.
    timer = 0.0f;
    ++spawned;
}

void HelicopterScript::fly(float distance)
{
    object().translate({0.0f, 0.0f, distance});
}
