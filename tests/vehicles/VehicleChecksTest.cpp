/*
 * Checks that scenes holding a train, helicopter or orbit behaviour with unusable settings are
 * refused at load, and that workable ones load. A case's component text is wrapped in a small
 * scene and loaded into a fresh world, and the outcome is compared with the message the case
 * expects.
 */
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

// A scene of one object "A" carrying `component`, beside a plain object "/W"; the test data
// holds the template "figure" to drop.
std::string sceneWith(const std::string& component)
{
    // The component's owner is named A so that refusals start with the path /A, and W gives
    // reference fields such as spawnPosition and target something to point at.
    return R"({"objects": [{"name": "W"}, {"name": "A", "components": [)" + component + "]}]}";
}

TEST(VehicleChecks, TheVehiclesRefuseScenesTheyCannotWorkIn)
{
    struct Case {
        const char* what;
        std::string component;
        // Empty: the scene loads.
        const char* message;
    };
    // The case with a negative timeToSpawn sets the number to drop to 0, so the missing enemy and
    // drop point are no reason to refuse it; the time is checked even with nothing to drop.
    const Case cases[] = {
        {"a train with the defaults", R"({"type": "TrainScript"})", ""},
        {"a train that takes no time", R"({"type": "TrainScript", "timeToArive": 0})",
            "/A [TrainScript]: timeToArive: must be above 0"},
        {"a repeating train with a negative pause",
            R"({"type": "TrainScript", "isReInitialize": true, "timeToReinitialize": -1})",
            "/A [TrainScript]: timeToReinitialize: must be at least 0"},
        {"a helicopter with nothing to drop needs neither enemy nor drop point",
            R"({"type": "HelicopterScript", "numberOfEnemiesToDrop": 0, "speed": 0})", ""},
        {"a helicopter dropping enemies without a template",
            R"({"type": "HelicopterScript", "spawnPosition": "/W"})",
            "/A [HelicopterScript]: enemy: must be set to drop enemies"},
        {"a helicopter dropping enemies nowhere",
            R"({"type": "HelicopterScript", "enemy": "template:figure"})",
            "/A [HelicopterScript]: spawnPosition: must be set to drop enemies"},
        {"a helicopter dropping enemies",
            R"({"type": "HelicopterScript", "enemy": "template:figure", "spawnPosition": "/W"})",
            ""},
        {"a helicopter dropping a negative number",
            R"({"type": "HelicopterScript", "numberOfEnemiesToDrop": -1})",
            "/A [HelicopterScript]: numberOfEnemiesToDrop: must be at least 0"},
        {"a helicopter dropping faster than time",
            R"({"type": "HelicopterScript", "numberOfEnemiesToDrop": 0, "timeToSpawn": -1})",
            "/A [HelicopterScript]: timeToSpawn: must be at least 0"},
        {"an orbit around nothing", R"({"type": "RotateAroundTarget", "speed": 10})",
            "/A [RotateAroundTarget]: target: must be set"},
        {"an orbit around something", R"({"type": "RotateAroundTarget", "target": "/W"})", ""},
    };
    for (const Case& c : cases) {
        TestWorld w;
        std::string error;
        const bool loaded
            = w.engine->loadSceneText(sceneWith(c.component), "test.json", -1, &error);
        if (*c.message == '\0') {
            EXPECT_TRUE(loaded) << c.what << ": " << error;
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        // Searched for rather than compared whole, so the error may hold more text around the
        // message.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
