#pragma once

#include "TestWorld.h"

#include "core/GameController.h"
#include "engine/core/Color.h"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// What the tests of the shipped stages share: a stage loaded as the player gets it, the
// figures on it, and what the player sees from his vantage point.

// From a figure's feet to the centre of its head, in metres.
inline constexpr float kHeadAboveFeet = 1.67f;
// The mesh that wears a figure's shirt or jacket.
inline constexpr const char* kShirtMesh = "Hips/Torso/Mesh";

// Loads shipped scene `scene` into `world` and steps it past the first physics step, where the
// colliders take their poses and the hit zones find their damage handling.
[[nodiscard]] ::testing::AssertionResult loadStage(TestWorld& world, int scene);

GameController& mission(TestWorld& world);

std::string pathOf(const SceneObject& o);

// Every figure a bullet can kill, by path.
std::vector<std::string> shootable(TestWorld& world);

// Figures out of the way but `keep`, so that rays and sweeps meet only the set and who is kept.
void clearFigures(TestWorld& world, const std::vector<std::string>& keep = {});

// The player's eye: the camera on his vantage point.
glm::vec3 playerEye(TestWorld& world);

// The first collider, movers aside, on the line from the player's eye to `point`; null when
// the player sees it.
SceneObject* firstInSight(TestWorld& world, const glm::vec3& point);

// The first collider a man's chest meets walking from `from` to `to` (feet), or null: a capsule
// round his chest and shoulders, from his waist to his neck, which must not pass through a wall,
// a planter or another man while he walks.
SceneObject* chestMeets(TestWorld& world, const glm::vec3& from, const glm::vec3& to,
    const SceneObject* walker = nullptr);

// The colour of the mesh at `part` under `figure`, failing the test where there is none.
Color colourOf(SceneObject& figure, const char* part);

// A bullet of the bolt rifle in the zone on `part`, from the vantage point.
void shootZone(TestWorld& world, SceneObject& part);

// A lethal bullet in the figure at `path` of a fresh load of shipped scene `scene`: the mission
// ends as a win where the figure is a target, `counts`, and as a failure for an innocent's death
// where it is anyone else.
void expectKillEndsMission(int scene, const std::string& path, bool counts);

// The player stands on his vantage point, 15 to 40 m up as the level design has it, and stays
// there: with nothing under him he would fall.
void expectPlayerStaysOnVantagePoint(TestWorld& world);
