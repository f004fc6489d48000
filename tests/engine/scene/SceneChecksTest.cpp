#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

// One field for each kind of declared check.
class Checked : public Behaviour {
public:
    static constexpr const char* kClassName = "Checked";
    static void reflect(ClassBuilder<Checked>& c)
    {
        c.field("delay", &Checked::delay)
            .check(above(0.0f))
            .field("lives", &Checked::lives)
            .check(atLeast(1))
            .field("walking", &Checked::walking)
            .field("route", &Checked::route)
            .check(atLeast(1).when("walking"))
            .field("marks", &Checked::marks)
            .check(notShorterThan("lives"))
            .field("target", &Checked::target)
            .require()
            .field("mode", &Checked::mode)
            .check([](const Checked& b) -> std::string {
                return b.mode == "calm" || b.mode == "wild" ? "" : "must be calm or wild";
            })
            .field("looks", &Checked::looks);
        c.check("looks", atLeast(2).whenTagged("people"));
    }

    float delay = 1.0f;
    int lives = 1;
    bool walking = false;
    std::vector<Ref<SceneObject>> route;
    std::vector<int> marks {0};
    Ref<SceneObject> target;
    std::string mode = "calm";
    std::vector<Color> looks;

protected:
    // A refused file must never get this far.
    void onLoaded() override
    {
        if (Probe::sink)
            Probe::sink->push_back("checked:loaded");
    }
};

struct CheckedWorld : TestWorld {
    CheckedWorld() { registry.add<Checked>(); }
};

// A scene of one object "A" (with a child "B" for references) whose Checked component has the
// fields `fields` on top of a valid target; `objectKeys` go on the object itself.
std::string sceneWith(const std::string& fields, const std::string& objectKeys = "")
{
    return R"({"objects": [{"name": "A", )" + objectKeys + R"("children": [{"name": "B"}],
      "components": [{"type": "Probe"}, {"type": "Checked", "target": "./B")"
        + (fields.empty() ? "" : ", " + fields) + "}]}]}";
}

TEST(SceneChecks, ValuesThatMeetEveryCheckLoad)
{
    const char* const cases[] = {
        "",
        R"("delay": 0.01, "lives": 3, "marks": [1, 2, 3])",
        R"("walking": true, "route": ["./B"])",
        R"("walking": false, "route": [])",
        R"("mode": "wild")",
        // Only a "people" object needs looks.
        R"("looks": [])",
    };
    for (const char* fields : cases) {
        CheckedWorld w;
        std::string error;
        EXPECT_TRUE(w.engine->loadSceneText(sceneWith(fields), "test.json", -1, &error))
            << fields << "\n"
            << error;
    }
    CheckedWorld w;
    w.loadText(sceneWith(R"("looks": ["#ff0000", "#00ff00"])", R"("tag": "people", )"));
}

TEST(SceneChecks, AFailedCheckRefusesTheFileNamingFileObjectAndField)
{
    struct Case {
        std::string scene;
        const char* message;
    };
    const Case cases[] = {
        {sceneWith(R"("delay": 0)"), "test.json: /A [Checked]: delay: must be above 0, is 0"},
        {sceneWith(R"("delay": -0.5)"), "delay: must be above 0, is -0.5"},
        {sceneWith(R"("lives": 0, "marks": [])"), "lives: must be at least 1, is 0"},
        {sceneWith(R"("walking": true)"),
            "test.json: /A [Checked]: route: must have at least 1 entry, has 0 (walking is set)"},
        {sceneWith(R"("lives": 3, "marks": [1, 2])"),
            "marks: must have at least as many entries as lives (3), has 2"},
        {sceneWith(R"("target": null)"), "test.json: /A [Checked]: target: must be set"},
        {sceneWith(R"("mode": "sleepy")"), "mode: must be calm or wild"},
        {sceneWith(R"("looks": ["#ff0000"])", R"("tag": "people", )"),
            R"(looks: must have at least 2 entries, has 1 (the object is tagged "people"))"},
        // Deep in a hierarchy, the path names the object.
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Checked"}]}]}]})",
            "test.json: /A/B [Checked]: target: must be set"},
    };
    for (const Case& c : cases) {
        CheckedWorld w;
        w.probe(w.scene().createObject("survivor"));
        w.journal.clear();
        const std::string message = w.refusal(c.scene);
        EXPECT_NE(message.find(c.message), std::string::npos)
            << "scene: " << c.scene << "\nmessage: " << message;
        EXPECT_NE(w.scene().findByName("survivor"), nullptr) << c.scene;
        // Checked before anything of the file ran.
        EXPECT_EQ(w.journal, std::vector<std::string> {}) << c.scene;
    }
}

// tests/data/templates/checked.json has a Checked component without a target: a scene may set
// it over the template, but a copy made from the template as it is would have none.
TEST(SceneChecks, TemplatesArePassedWithTheSceneOverridesAndCopiesAsTheyAre)
{
    {
        CheckedWorld w;
        w.loadText(R"({"objects": [{"name": "Mark"},
          {"template": "checked", "name": "A", "components": [{"type": "Checked", "target": "/Mark"}]}]})");
    }
    struct Case {
        const char* scene;
        const char* message;
    };
    const Case cases[] = {
        // Left unset by both: the component was last written in the template.
        {R"({"objects": [{"template": "checked", "name": "A"}]})",
            "templates/checked.json: /A [Checked]: target: must be set"},
        // Set by the scene, wrongly: the scene is named.
        {R"({"objects": [{"name": "Mark"}, {"template": "checked", "name": "A",
            "components": [{"type": "Checked", "target": "/Mark", "delay": 0}]}]})",
            "test.json: /A [Checked]: delay: must be above 0"},
        // Set by the template, wrongly, in a component the scene adds a field to: the template
        // is named, and who asked for it.
        {R"({"objects": [{"name": "Mark"}, {"template": "badly_checked", "name": "A",
            "components": [{"type": "Checked", "target": "/Mark"}]}]})",
            "templates/badly_checked.json: /A [Checked]: delay: must be above 0, is 0 (template "
            "\"badly_checked\" asked for by test.json: /A)"},
        // Kept for copies during play, as the template has it.
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "template:checked"}]}]})",
            "templates/checked.json: template:/checked [Checked]: target: must be set"},
    };
    for (const Case& c : cases) {
        CheckedWorld w;
        const std::string message = w.refusal(c.scene);
        EXPECT_NE(message.find(c.message), std::string::npos)
            << "scene: " << c.scene << "\nmessage: " << message;
    }
}

} // namespace
