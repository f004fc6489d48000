/*
 * Feeds small scenes, written as JSON text, to the engine's loader and checks which of them it
 * refuses and with what message. A table of cases supplies fragments, a helper splices each into
 * the same scene skeleton, and one loop loads the result and compares the outcome with the row. No
 * frame is run, so a fault has to be found by the load itself and come back through its return
 * value and error text. The rows share no state, so their order is free and each can be changed
 * alone.
 */
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

// A scene of one object "A" carrying `components`, beside a waypoint "/W" and a ragdoll part
// "/Part" (a body a joint can hold to); `objectKeys` go on "A" itself.
std::string sceneWith(const std::string& components, const std::string& objectKeys = "")
{
    // Plain concatenation: nothing is escaped or checked, so both fragments must fit the text
    // around them. `objectKeys` lands between A's name and its "children", `components` inside the
    // square brackets of A's "components". The skeleton also gives the rows their targets: "/W" is
    // an object without children, "/Part" carries a body, "./Camera" is A's own child, and "." is
    // used for A itself.
    return R"({"objects": [{"name": "W"},
      {"name": "Part", "components": [{"type": "BoxCollider"}, {"type": "PhysicsBody"}]},
      {"name": "A", )"
        + objectKeys + R"("children": [{"name": "Camera", "components": [{"type": "ViewCamera"}]}],
       "components": [)"
        + components + "]}]}";
}

// Rows fill these fields by position, so a field put in the middle would shift the values of every
// row.
struct Case {
    // Printed with each failed check. All rows go through the same few checks, so without it a
    // failure would not tell which row broke.
    const char* what;
    // One or more JSON objects separated by commas, without the enclosing brackets. A row also
    // lists the components its subject needs for other reasons, such as the ClipPlayer and
    // DamageManager of a courier without a route, so that only the fault under test is left.
    std::string components;
    // Either empty or whole key-value pairs ending in a comma, as in `"tag": "people", `, because
    // another key follows directly in the skeleton.
    std::string objectKeys;
    // Empty: the scene loads.
    const char* message;
};

TEST(DeclaredChecks, TheGameRefusesScenesItsBehavioursCannotWorkIn)
{
    // Many refused scenes stand beside a near twin that loads, which shows that the rule is no
    // stricter than it should be. A moving killer with path "/W" is refused because W has no
    // children; with path "/A" he loads, because A's one child, Camera, counts as a patrol point.
    // A key left out is tested like an empty list: the criminal without "comePositions" is told
    // "has 0". The 2 in the gangster car's message is not set by its row, so it is the component's
    // own default.
    const Case cases[] = {
        {"an approaching criminal without an approach route",
            R"({"type": "CriminalScript", "isComming": true, "goBackPostions": ["/W"]})", "",
            "/A [CriminalScript]: comePositions: must have at least 1 entry, has 0 (isComming"},
        {"a criminal without a leaving route",
            R"({"type": "CriminalScript", "isComming": true, "comePositions": ["/W"]})", "",
            "/A [CriminalScript]: goBackPostions: must have at least 1 entry, has 0"},
        {"a criminal who starts by leaving needs no approach route",
            R"({"type": "CriminalScript", "isGoingBack": true, "goBackPostions": ["/W"]})", "", ""},
        {"an approaching courier without an approach route",
            R"({"type": "ClipPlayer"}, {"type": "DamageManager"},
               {"type": "GangsterWithBriefcase", "isComming": true, "goBackPostions": ["/W"]})",
            "",
            "/A [GangsterWithBriefcase]: comePositions: must have at least 1 entry, has 0 "
            "(isComming"},
        {"a courier without a leaving route",
            R"({"type": "ClipPlayer"}, {"type": "DamageManager"},
               {"type": "GangsterWithBriefcase", "isComming": true, "comePositions": ["/W"]})",
            "", "/A [GangsterWithBriefcase]: goBackPostions: must have at least 1 entry, has 0"},
        {"a courier with a gap in his route",
            R"({"type": "ClipPlayer"}, {"type": "DamageManager"},
               {"type": "GangsterWithBriefcase", "isComming": true, "comePositions": ["/W", null],
                "goBackPostions": ["/W"]})",
            "", "/A [GangsterWithBriefcase]: comePositions: entry 1 names no waypoint"},
        {"a courier without an animation driver",
            R"({"type": "DamageManager"},
               {"type": "GangsterWithBriefcase", "goBackPostions": ["/W"]})",
            "",
            "/A [GangsterWithBriefcase]: animation: needs a StateAnimator or a ClipPlayer on its "
            "object"},
        {"a courier no shot can kill",
            R"({"type": "StateAnimator"}, {"type": "GangsterWithBriefcase", "goBackPostions": ["/W"]})",
            "", "/A [GangsterWithBriefcase]: damage: needs a DamageManager on its object"},
        {"a courier who starts by leaving needs no approach route",
            R"({"type": "StateAnimator"}, {"type": "DamageManager"},
               {"type": "GangsterWithBriefcase", "isGoingBack": true, "goBackPostions": ["/W"]})",
            "", ""},
        {"a \"people\" bystander without looks", R"({"type": "PeopleScript"})",
            R"("tag": "people", )", "/A [PeopleScript]: matArray: must have at least 1 entry"},
        {"a \"people\" passer-by without looks", R"({"type": "ManDScript", "matArray": []})",
            R"("tag": "people", )", "/A [ManDScript]: matArray: must have at least 1 entry"},
        {"a bystander of another tag keeps its own look", R"({"type": "PeopleScript"})", "", ""},
        {"a woman is never dressed", R"({"type": "Woman"})", R"("tag": "people", )", ""},
        {"a patrolling killer without a path", R"({"type": "killerScript", "isMoving": true})", "",
            "/A [killerScript]: path: must name the parent of the patrol points"},
        {"a patrolling killer on a path of no points",
            R"({"type": "killerScript", "isMoving": true, "path": "/W"})", "",
            "/A [killerScript]: path: must have at least one patrol point under it"},
        {"a patrolling killer on a path of one point",
            R"({"type": "killerScript", "isMoving": true, "path": "/A"})", "", ""},
        {"a standing killer needs no path", R"({"type": "killerScript", "path": "/W"})", "", ""},
        {"a car with fewer gangster points than gangsters",
            R"({"type": "killerScript"}, {"type": "GangstersInACar", "GangsterPrefb": ".",
                "gangsterPoints": ["/W"], "Waypoint1": "/W", "Waypoint2": "/W"})",
            "",
            "/A [GangstersInACar]: gangsterPoints: must have at least as many entries as "
            "numberOfGangstersInCar (2), has 1"},
        {"a car whose gangsters are no killers",
            R"({"type": "GangstersInACar", "GangsterPrefb": "/Part", "gangsterPoints": ["/W", "/W"],
                "Waypoint1": "/W", "Waypoint2": "/W"})",
            "", "/A [GangstersInACar]: GangsterPrefb: must carry a killerScript"},
        {"a car without its escape point",
            R"({"type": "killerScript"}, {"type": "GangstersInACar", "GangsterPrefb": ".",
                "gangsterPoints": ["/W", "/W"], "Waypoint1": "/W"})",
            "", "/A [GangstersInACar]: Waypoint2: must be set"},
        {"a car with its gangsters and points",
            R"({"type": "killerScript"}, {"type": "GangstersInACar", "GangsterPrefb": ".",
                "gangsterPoints": ["/W", "/W"], "Waypoint1": "/W", "Waypoint2": "/W"})",
            "", ""},
        {"a rack without its view camera", R"({"type": "GunHanddle"})", "",
            "/A [GunHanddle]: FPScamera: must be set"},
        {"a rack with it", R"({"type": "GunHanddle", "FPScamera": "./Camera"})", "", ""},
        {"a view without a walking motor", R"({"type": "FPSController"})", "",
            "/A [FPSController]: motor: needs a WalkingMotor on its object"},
        {"a view with one",
            R"({"type": "CharacterMover"}, {"type": "WalkingMotor"}, {"type": "FPSController"})",
            "", ""},
        {"a joint holding to nothing", R"({"type": "PhysicsBody"}, {"type": "RagdollJoint"})", "",
            "/A [RagdollJoint]: connectedBody: must be set"},
        {"a joint of no known kind",
            R"({"type": "PhysicsBody"}, {"type": "RagdollJoint", "connectedBody": "/Part", "kind": "hnge"})",
            "", "/A [RagdollJoint]: kind: must be \"cone\" or \"hinge\""},
        {"a gauge that fills round", R"({"type": "UiImage", "fillMethod": "radial"})", "", ""},
        {"a gauge that fills no known way", R"({"type": "UiImage", "fillMethod": "Radial"})", "",
            "/A [UiImage]: fillMethod: must be \"horizontal\" or \"radial\""},
        {"a sniper who fires at once", R"({"type": "AudioEmitter"},
               {"type": "EnemySniper", "playerPos": "/W", "myGunTip": "/Part", "timeToKill": 0})",
            "", "/A [EnemySniper]: timeToKill: must be above 0"},
        {"a sniper counting back", R"({"type": "AudioEmitter"},
               {"type": "EnemySniper", "playerPos": "/W", "myGunTip": "/Part", "timeToKill": -5})",
            "", "/A [EnemySniper]: timeToKill: must be above 0"},
        {"a sniper aiming at nothing", R"({"type": "AudioEmitter"},
               {"type": "EnemySniper", "myGunTip": "/Part", "timeToKill": 30})",
            "", "/A [EnemySniper]: playerPos: must be set"},
        {"a sniper without a rifle", R"({"type": "AudioEmitter"},
               {"type": "EnemySniper", "playerPos": "/W", "timeToKill": 30})",
            "", "/A [EnemySniper]: myGunTip: must be set"},
        {"a sniper without his tone",
            R"({"type": "EnemySniper", "playerPos": "/W", "myGunTip": "/Part", "timeToKill": 30})",
            "", "/A [EnemySniper]: tone: needs an AudioEmitter on its object"},
        {"a sniper with all he needs", R"({"type": "AudioEmitter"},
               {"type": "EnemySniper", "playerPos": "/W", "myGunTip": "/Part", "timeToKill": 30})",
            "", ""},
        {"a hint that never shows", R"({"type": "StageHint", "Seconds": 0})", "",
            "/A [StageHint]: Seconds: must be above 0"},
        {"a touch button bound to a control", R"({"type": "TouchButton", "binding": "fire"})", "",
            ""},
        {"a touch button bound to no control", R"({"type": "TouchButton", "binding": "fier"})", "",
            "/A [TouchButton]: binding: names no control of the key table"},
        {"a button bound to no control", R"({"type": "UiButton", "binding": "Pause"})", "",
            "/A [UiButton]: binding: names no control of the key table"},
    };
    // The checks in this loop are EXPECTs, so one failing row does not keep the later ones from
    // running.
    for (const Case& c : cases) {
        // A new world for each row, so that nothing loaded for one case can satisfy or upset the
        // next.
        TestWorld w;
        std::string error;
        // The scene comes from the string; "test.json" is the name the loader is expected to put
        // in front of its error, which is checked below.
        const bool loaded = w.engine->loadSceneText(
            sceneWith(c.components, c.objectKeys), "test.json", -1, &error);
        // The message is dereferenced here, so a row must always give one, "" at the least: a row
        // that left it out would hold a null pointer.
        if (*c.message == '\0') {
            EXPECT_TRUE(loaded) << c.what << ": " << error;
            // The remaining checks describe a refusal and do not apply to a scene that should
            // load.
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the error begins with the scene's name. The same words further in would give
        // npos, not 0.
        EXPECT_EQ(error.rfind("test.json: ", 0), 0u) << c.what << ": " << error;
        // A substring is enough, so a row may quote just the beginning of a message: "has 0
        // (isComming" matches whatever follows it. Starting at "/A [" still pins down the object,
        // the component and the field that are blamed. Further text in the error does not fail the
        // row.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
