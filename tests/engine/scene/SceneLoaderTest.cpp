#include "TestWorld.h"

#include "engine/ui/UiButton.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneLoader, EveryKindOfFieldAndReference)
{
    TestWorld w;
    w.loadText(R"({"name": "kinds", "objects": [
      {"name": "Canvas", "children": [
        {"name": "Title", "components": [{"type": "UiText", "text": "SCORE", "color": "#ff000080"}]},
        {"name": "Pause", "components": [{"type": "UiButton",
           "onClick": [{"target": "/Player", "call": "Probe.say", "args": ["BloodPanel"]},
                       {"target": "/Player", "call": "Probe.ping"}]}]}
      ]},
      {"name": "Player", "tag": "Player", "active": true, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
       "components": [{"type": "Probe", "label": "player", "flag": true, "count": -7, "speed": 2.5,
          "size": [1, 2], "offset": [1, 2, 3], "tint": [0.5, 0.25, 1], "picture": "crosshair",
          "sound": "shot", "target": "./Gun", "targets": ["/Canvas", "./Gun/..", null],
          "text": "/Canvas/Title", "other": ".", "pictures": ["a", "b"], "numbers": [1, 2, 3],
          "call": {"target": ".", "call": "Probe.say2", "args": ["x", "y"]}}],
       "children": [{"name": "Gun"}]}
    ]})");
    Scene& s = w.scene();
    SceneObject* player = s.findPath("/Player");
    ASSERT_NE(player, nullptr);
    auto* p = player->getBehaviour<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->localScale(), glm::vec3(2));
    EXPECT_NEAR(player->eulerAngles().y, 90, 1e-3);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->size, glm::vec2(1, 2));
    EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(p->tint, (Color {0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(p->picture.name, "crosshair");
    EXPECT_EQ(p->sound.name, "shot");
    EXPECT_EQ(p->target.get(), s.findPath("/Player/Gun"));
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), s.findPath("/Canvas"));
    EXPECT_EQ(p->targets[1].get(), player);
    EXPECT_FALSE(p->targets[2]);
    EXPECT_EQ(p->text->text, "SCORE");
    EXPECT_FLOAT_EQ(p->text->color.a, 128 / 255.0f);
    EXPECT_EQ(p->other.get(), p);
    EXPECT_EQ(p->pictures.size(), 2u);
    EXPECT_EQ(p->numbers, (std::vector<int> {1, 2, 3}));

    ASSERT_TRUE(p->call.run());
    auto* pause = s.findPath("/Canvas/Pause")->getBehaviour<UiButton>();
    EXPECT_TRUE(pause->click());
    EXPECT_EQ(std::vector<std::string>(w.journal.end() - 3, w.journal.end()),
        (std::vector<std::string> {"player:say2 x y", "player:say BloodPanel", "player:ping"}));
    pause->interactable = false;
    EXPECT_FALSE(pause->click());
}

TEST(SceneLoader, TemplatesAreCopiedAndOverridden)
{
    TestWorld w;
    w.loadText(R"({"objects": [
      {"template": "figure", "name": "Man", "position": [5, 0, 0],
       "components": [{"type": "Probe", "count": 5}, {"type": "UiText", "text": "extra"}],
       "children": [{"name": "Head", "tag": "head"}, {"name": "Hat"}]},
      {"template": "figure", "name": "Woman"}
    ]})");
    SceneObject* man = w.scene().findPath("/Man");
    ASSERT_NE(man, nullptr);
    auto* p = man->getBehaviour<Probe>();
    EXPECT_EQ(man->tag(), "people");
    EXPECT_EQ(p->count, 5);
    EXPECT_EQ(p->label, "fig");
    EXPECT_NE(man->getBehaviour<UiText>(), nullptr);
    EXPECT_EQ(man->behaviourCount(), 2u);
    EXPECT_EQ(man->childCount(), 3u);
    SceneObject* head = man->findChild("Head");
    EXPECT_EQ(head->tag(), "head");
    EXPECT_NEAR(head->position().y, 1.7f, 1e-5);
    EXPECT_EQ(p->target.get(), head); // the template's own reference points into this copy
    EXPECT_NE(man->findChild("Hat"), nullptr);
    EXPECT_EQ(w.scene().findPath("/Woman")->getBehaviour<Probe>()->count, 1);
}

// Components merge with the template's by type; two of a type the template lacks are both kept.
TEST(SceneLoader, ComponentsAnInstanceAddsOverATemplateStayApart)
{
    TestWorld w;
    w.loadText(R"({"objects": [
      {"template": "figure", "name": "Man",
       "components": [{"type": "UiText", "text": "first"}, {"type": "Probe", "count": 3},
                      {"type": "UiText", "text": "second"}]}
    ]})");
    SceneObject* man = w.scene().findPath("/Man");
    ASSERT_NE(man, nullptr);
    ASSERT_EQ(man->behaviourCount(), 3u);
    EXPECT_EQ(man->getBehaviour<Probe>()->count, 3);
    std::vector<std::string> texts;
    for (size_t i = 0; i < man->behaviourCount(); ++i)
        if (auto* text = dynamic_cast<UiText*>(&man->behaviour(i)))
            texts.push_back(text->text);
    EXPECT_EQ(texts, (std::vector<std::string> {"first", "second"}));
}

TEST(SceneLoader, TemplateReferencesAreKeptForCopiesDuringPlay)
{
    TestWorld w;
    w.loadText(R"({"objects": [
      {"name": "Man", "components": [{"type": "Probe", "targets": ["template:deadbody", "template:deadbody"]}]}
    ]})");
    auto* p = w.scene().findPath("/Man")->getBehaviour<Probe>();
    ASSERT_EQ(p->targets.size(), 2u);
    SceneObject* deadbody = p->targets[0].get();
    ASSERT_NE(deadbody, nullptr);
    EXPECT_EQ(p->targets[1].get(), deadbody); // built once
    EXPECT_FALSE(deadbody->activeInHierarchy());
    EXPECT_EQ(w.scene().findByName("DeadBody"), nullptr);
    EXPECT_EQ(w.scene().findBehaviour<Probe>(), p);

    SceneObject& copy = w.scene().instantiate(*deadbody, {1, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(copy.getBehaviour<Probe>()->target.get(), copy.findChild("Head"));
}

TEST(SceneLoader, ABadFileIsRefusedWholeWithWhereAndWhat)
{
    struct Case {
        const char* scene;
        const char* message;
    };
    const Case cases[] = {
        {R"({"objects": [)", "test.json: syntax error"},
        {R"([])", "test.json: expected a scene object"},
        {R"({"objs": []})", "test.json: objs: unknown key"},
        {R"({"objects": [{"tag": "x"}]})",
            "test.json: /: name: every object needs a non-empty \"name\""},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "test.json: /A: colour: unknown key"},
        {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
            "test.json: /A: position: expected an array of 3 numbers"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
            "test.json: /A/B: type: unknown component \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "nope": 1}]}]})",
            "test.json: /A [Probe]: nope: unknown field of Probe"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "three"}]}]})",
            "test.json: /A [Probe]: count: expected an integer, got \"three\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 1.5}]}]})",
            "test.json: /A [Probe]: count: expected an integer, got 1.5"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "numbers": [1, "2"]}]}]})",
            "test.json: /A [Probe]: numbers: expected an integer, got \"2\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": "red"}]}]})",
            "test.json: /A [Probe]: tint: expected a colour"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "/Nowhere"}]}]})",
            "test.json: /A [Probe]: target: no object at \"/Nowhere\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "Nowhere"}]}]})",
            "test.json: /A [Probe]: target: a reference is"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "text": "."}]}]})",
            "test.json: /A [Probe]: text: no UiText on \".\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "call": {"target": ".", "call": "Probe.say"}}]}]})",
            "test.json: /A [Probe]: call: Probe.say takes 1 argument(s), the call gives 0"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "call": {"target": ".", "call": "Probe.fly"}}]}]})",
            "test.json: /A [Probe]: call: Probe has no operation \"fly\""},
        {R"({"objects": [{"template": "../../etc/passwd", "name": "A"}]})",
            "test.json: /: template: template name \"../../etc/passwd\" must be letters"},
        {R"({"objects": [{"template": "missing", "name": "A"}]})",
            "templates/missing.json: cannot open the file"},
        {R"({"objects": [{"template": "loop"}]})", "templates nest too deeply"},
        // A fault the scene wrote over a template names the scene, not the template.
        {R"({"objects": [{"template": "figure", "name": "A", "components": [{"type": "Probe", "count": "x"}]}]})",
            "test.json: /A [Probe]: count: expected an integer"},
        {R"({"objects": [{"template": "figure", "name": "A", "positon": [1, 0, 0]}]})",
            "test.json: /A: positon: unknown key"},
        {R"({"objects": [{"template": "figure", "name": "A", "children": [{"name": "Head", "tag": 7}]}]})",
            "test.json: /A/Head: tag: expected a string"},
    };
    for (const Case& c : cases) {
        TestWorld w;
        w.probe(w.scene().createObject("survivor"));
        const std::string message = w.refusal(c.scene);
        EXPECT_NE(message.find(c.message), std::string::npos)
            << "scene: " << c.scene << "\nmessage: " << message;
        // Nothing of the refused file was taken: the running scene is still the old one.
        EXPECT_EQ(w.scene().name(), "test");
        EXPECT_NE(w.scene().findByName("survivor"), nullptr);
    }
}

TEST(SceneLoader, CommentsAreSkippedAndSyntaxErrorsStillNameTheirLine)
{
    TestWorld w;
    w.loadText(R"(// Stage header: what the file is, for the person who edits it.
{"name": "commented", "objects": [
  // The player, then a comment after a value on the same line.
  {"name": "Player", "components": [{"type": "Probe", "count": 3}]}, // "count" is kept
  /* A block comment: {"name": "Ghost"} is not an object. */
  {"name": "Other"}
]}
// A comment at the end.
)");
    EXPECT_EQ(w.scene().name(), "commented");
    ASSERT_NE(w.scene().findPath("/Player"), nullptr);
    EXPECT_EQ(w.scene().findPath("/Player")->getBehaviour<Probe>()->count, 3);
    EXPECT_NE(w.scene().findPath("/Other"), nullptr);
    EXPECT_EQ(w.scene().findPath("/Ghost"), nullptr);

    // Comment lines count as lines: the message points at the line the fault is on.
    struct Case {
        const char* scene;
        const char* where;
    };
    const Case cases[] = {
        {"// one\n// two\n{\"objects\": [\n  {\"name\": \"A\"},,\n]}", "line 4, column 17"},
        {"{\"objects\": [] // open\n/* two\n three */ ]\n}", "line 3, column 11"},
        {"{\"objects\": []}\n/ not a comment", "line 2, column 2"},
        {"{\"objects\": []}\n/* never closed", "line 2"},
    };
    for (const Case& c : cases) {
        const std::string message = w.refusal(c.scene);
        EXPECT_NE(message.find("test.json: syntax error"), std::string::npos) << message;
        EXPECT_NE(message.find(c.where), std::string::npos)
            << "scene: " << c.scene << "\nmessage: " << message;
    }
}

TEST(SceneLoader, SceneIndexesNameTheirFiles)
{
    TestWorld w;
    EXPECT_EQ(w.engine->sceneFile(3), std::string(LONGSHOT_TEST_DATA) + "/scene3.json");
    w.engine->loadScene(3); // no such file in the test data: refused, logged, scene kept
    EXPECT_EQ(w.scene().name(), "test");
    ASSERT_FALSE(w.log.lines().empty());
    EXPECT_EQ(w.log.lines().back().rfind("scene 3 not loaded: ", 0), 0u);
}

} // namespace
