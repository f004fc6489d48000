/*
 * Loads small JSON scenes into a TestWorld and checks what a load builds and what it says when it
 * refuses. Good scenes are checked by looking up objects by path and reading their components; bad
 * ones sit in tables of scene and expected message, walked by a loop that calls w.refusal. A world
 * starts with a running scene named "test", which a refused load must leave in place. Where a case
 * needs templates of its own, a TemplateFolder writes them before a TestWorld is opened on that
 * folder, and the expected messages write DIR for its path. That path is the same for the whole
 * process, so one TemplateFolder must be gone before the next is made.
 */
#include "TestWorld.h"

#include "engine/ui/UiButton.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Covers the field kinds in one scene, then runs the calls that the scene wired up, since a call
// that loads well could still reach the wrong object or lose its arguments.
TEST(SceneLoader, EveryKindOfFieldAndReference)
{
    TestWorld w;
    // The button under Canvas refers to /Player, which stands later in the file, so references can
    // only be resolved once the objects they name exist. A path that starts with "/" is looked up
    // from the scene's root, one that starts with "." from the object that holds the component.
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
    // A single number for the scale spreads over all three axes, so 2 becomes (2, 2, 2).
    EXPECT_EQ(player->localScale(), glm::vec3(2));
    // Compared with a tolerance because turning a rotation into angles involves rounding.
    EXPECT_NEAR(player->eulerAngles().y, 90, 1e-3);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->size, glm::vec2(1, 2));
    EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
    // The file gives three numbers for the tint; the missing alpha becomes 1, which is opaque.
    EXPECT_EQ(p->tint, (Color {0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(p->picture.name, "crosshair");
    EXPECT_EQ(p->sound.name, "shot");
    EXPECT_EQ(p->target.get(), s.findPath("/Player/Gun"));
    // The null entry keeps its place, so the list has three entries and the last one is empty. The
    // size is asserted first because the next lines index into the list.
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), s.findPath("/Canvas"));
    // "./Gun/.." goes down to the child and back up, and so ends at Player itself.
    EXPECT_EQ(p->targets[1].get(), player);
    EXPECT_FALSE(p->targets[2]);
    EXPECT_EQ(p->text->text, "SCORE");
    // The last two digits of "#ff000080" are the alpha: hexadecimal 80 is 128, and 128 / 255 is
    // about 0.502.
    EXPECT_FLOAT_EQ(p->text->color.a, 128 / 255.0f);
    // The field holds a Probe rather than an object, so "." picks the Probe on the same object,
    // which here is the very component that has the field.
    EXPECT_EQ(p->other.get(), p);
    EXPECT_EQ(p->pictures.size(), 2u);
    EXPECT_EQ(p->numbers, (std::vector<int> {1, 2, 3}));

    ASSERT_TRUE(p->call.run());
    auto* pause = s.findPath("/Canvas/Pause")->getBehaviour<UiButton>();
    EXPECT_TRUE(pause->click());
    // The first entry comes from running the Probe's own call, the other two from the click, in
    // the order the button lists them. Comparing just the last three leaves out whatever was
    // journalled before.
    EXPECT_EQ(std::vector<std::string>(w.journal.end() - 3, w.journal.end()),
        (std::vector<std::string> {"player:say2 x y", "player:say BloodPanel", "player:ping"}));
    // A button that is not interactable reports the click as not taken.
    pause->interactable = false;
    EXPECT_FALSE(pause->click());
}

// Two copies of one template, one with overrides and one without: the first shows how keys merge,
// the second that the overrides did not leak into the template.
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
    // The scene's Probe entry has the type of one in the template, so it is laid over that one:
    // count comes from the scene, while label, which the scene leaves out, is still the template's
    // "fig".
    EXPECT_EQ(p->count, 5);
    EXPECT_EQ(p->label, "fig");
    EXPECT_NE(man->getBehaviour<UiText>(), nullptr);
    // Two and not three: the Probe entry merged with the template's, and the UiText had nothing to
    // merge with and was added.
    EXPECT_EQ(man->behaviourCount(), 2u);
    // Children merge by name. "Head" matches a child of the template and adds none, "Hat" is new,
    // so two of the three come from the template.
    EXPECT_EQ(man->childCount(), 3u);
    SceneObject* head = man->findChild("Head");
    EXPECT_EQ(head->tag(), "head");
    // The scene gives Head only a tag, so the template's position must survive. Man stands at y 0,
    // which leaves Head's height at 1.7.
    EXPECT_NEAR(head->position().y, 1.7f, 1e-5);
    EXPECT_EQ(p->target.get(), head); // the template's own reference points into this copy
    EXPECT_NE(man->findChild("Hat"), nullptr);
    // Man set count to 5; Woman still reads the template's 1, so one copy's overrides do not reach
    // another.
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
    // One Probe, merged with the template's, and two UiText. If an added component could itself be
    // merged into, "second" would overwrite "first" and the count would be 2.
    ASSERT_EQ(man->behaviourCount(), 3u);
    EXPECT_EQ(man->getBehaviour<Probe>()->count, 3);
    std::vector<std::string> texts;
    // getBehaviour gives a single component, so the loop goes through all of them by index to find
    // both texts, and in doing so also checks that they keep the file's order.
    for (size_t i = 0; i < man->behaviourCount(); ++i)
        if (auto* text = dynamic_cast<UiText*>(&man->behaviour(i)))
            texts.push_back(text->text);
    EXPECT_EQ(texts, (std::vector<std::string> {"first", "second"}));
}

// A "template:" reference gives the component an object to copy from later. That object must be
// reachable through the reference alone and stay out of the way of the running scene until it is
// instantiated.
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
    // The kept object has a Probe of its own, as the copy below shows. It must be inactive, and
    // the searches by name and by component must pass over it, or game code would find a figure
    // that is not in play.
    EXPECT_FALSE(deadbody->activeInHierarchy());
    EXPECT_EQ(w.scene().findByName("DeadBody"), nullptr);
    EXPECT_EQ(w.scene().findBehaviour<Probe>(), p);

    // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
    SceneObject& copy = w.scene().instantiate(*deadbody, {1, 0, 0}, glm::quat(1, 0, 0, 0));
    // The copy is active although its source is not, so being held back is not copied along with
    // the rest.
    EXPECT_TRUE(copy.activeInHierarchy());
    // A reference inside the copied hierarchy is moved to the matching object of the copy. Were it
    // left alone, the copy's Probe would point at the Head of the kept, inactive object.
    EXPECT_EQ(copy.getBehaviour<Probe>()->target.get(), copy.findChild("Head"));
}

// Each row is one fault in an otherwise small scene. Rows for template files match from
// "templates/" on, because the folder that comes before it depends on where the test data lies.
TEST(SceneLoader, ABadFileIsRefusedWholeWithWhereAndWhat)
{
    struct Case {
        const char* scene;
        // A part of the expected message, looked for with find, so a row can stop before wording
        // it does not care about.
        const char* message;
    };
    // The path in a message is built from object names: an object without one ends in a bare
    // slash, as in "/", and an object that leaves its name to the template is shown with the
    // template's, as in "/Loop". References are checked for their form first: "Nowhere" is told
    // what a reference is, while "/Nowhere" is well formed and is told that no object is there.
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
            "test.json: /A: template: template name \"../../etc/passwd\" must be letters"},
        {R"({"objects": [{"template": "missing", "name": "A"}]})",
            "templates/missing.json: cannot open the file"},
        {R"({"objects": [{"template": "loop"}]})",
            "templates/loop.json: /Loop: template: templates include each other: loop -> loop"},
        // A fault the scene wrote over a template names the scene, not the template.
        {R"({"objects": [{"template": "figure", "name": "A", "components": [{"type": "Probe", "count": "x"}]}]})",
            "test.json: /A [Probe]: count: expected an integer"},
        {R"({"objects": [{"template": "figure", "name": "A", "positon": [1, 0, 0]}]})",
            "test.json: /A: positon: unknown key"},
        {R"({"objects": [{"template": "figure", "name": "A", "children": [{"name": "Head", "tag": 7}]}]})",
            "test.json: /A/Head: tag: expected a string"},
    };
    for (const Case& c : cases) {
        // A new world for each row, so that no row depends on what an earlier refusal left behind.
        TestWorld w;
        // This object exists only in the running scene. Finding it after the refusal shows that
        // the old scene was kept, and not replaced by an empty one with the same name.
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
    // The comments stand where they could do harm: before the first brace, after a comma on a line
    // with a value, between two list entries and after the last brace. The quotes and braces
    // inside them must not be read as scene text.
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
        // The same world takes all four refusals in turn, so a failed parse must leave it able to
        // try the next text.
        const std::string message = w.refusal(c.scene);
        EXPECT_NE(message.find("test.json: syntax error"), std::string::npos) << message;
        EXPECT_NE(message.find(c.where), std::string::npos)
            << "scene: " << c.scene << "\nmessage: " << message;
    }
}

TEST(SceneLoader, SceneIndexesNameTheirFiles)
{
    TestWorld w;
    // A scene's number becomes its file name inside the data folder, which for a world made
    // without arguments is the test data.
    EXPECT_EQ(w.engine->sceneFile(3), std::string(LONGSHOT_TEST_DATA) + "/scene3.json");
    w.engine->loadScene(3); // no such file in the test data: refused, logged, scene kept
    EXPECT_EQ(w.scene().name(), "test");
    // back() on an empty log would be undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(w.log.lines().empty());
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means the
    // line starts with this text; the reason that follows is left open.
    EXPECT_EQ(w.log.lines().back().rfind("scene 3 not loaded: ", 0), 0u);
}

// A folder of templates of this test process, written for one case and gone with it.
class TemplateFolder {
public:
    // Takes template names without folder or extension, mapped to the text of each file. The
    // process id in the path keeps test processes that run at the same time out of each other's
    // files.
    explicit TemplateFolder(const std::map<std::string, std::string>& templates)
        : dir_(::testing::TempDir() + "longshot-templates-" + std::to_string(::getpid()))
    {
        // Clears what an earlier process with the same id may have left; nothing happens if the
        // folder is not there.
        std::filesystem::remove_all(dir_);
        // Makes the parent and "templates" in one go, also when no templates are given, so a test
        // can put its own files there.
        std::filesystem::create_directories(dir_ + "/templates");
        for (const auto& [name, text] : templates)
            std::ofstream(dir_ + "/templates/" + name + ".json") << text;
    }
    ~TemplateFolder() { std::filesystem::remove_all(dir_); }

    const std::string& dir() const { return dir_; }
    // `text` with every "DIR" in it standing for the folder.
    std::string expand(std::string text) const
    {
        // Works on its own copy of the text, and leaves a message without "DIR" as it is.
        for (size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at))
            text.replace(at, 3, dir_);
        return text;
    }

private:
    std::string dir_;
};

// `levels` children inside each other, each named "c", the innermost with `innermost` keys.
std::string nestedChildren(int levels, const std::string& innermost)
{
    // Gives levels + 1 objects, since the innermost comes on top of the ones around it. With 20
    // levels under /A the innermost is therefore at /A followed by 21 times "/c", which is where
    // the tower case below asks for its second template; 11 more from that template make the 32 in
    // its message, one object past the limit because /A counts too.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "c", "children": [)";
    // The innermost object is closed here, so the loop after it has to close just the list and the
    // object of each level around it.
    text += "{" + innermost + "}";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text;
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The whole message: the file that holds the fault, the object and field, the fault in the
// game's words, and for a template who asked for it, on one line.
TEST(SceneLoader, ARefusalNamesTheFileAtFaultAndWhoAskedForIt)
{
    // One refusal with the templates it needs. Unlike the table of partial messages above, this
    // one pins the whole text, so a change in wording or punctuation shows up here.
    struct Case {
        const char* what;
        // File name without extension, and the file's text. An empty map still gives the case a
        // folder, in which a template that is asked for is then missing.
        std::map<std::string, std::string> templates;
        std::string scene;
        std::string message;
    };
    const std::string probeNumbersTooDeep = R"({"name": "D", "components": [{"type": "Probe",
        "numbers": )"
        + repeated("[", 100) + repeated("]", 100) + "}]}";
    // Seventeen templates, t0 to t16, each naming the next. With t0 to t15 open, 16 are in use,
    // and t15 asking for t16 is one too many, so the message blames t15.json. The "t17" that t16
    // names is never looked for.
    std::map<std::string, std::string> templateChain;
    // Appended rather than "literal" + text: GCC 12 warns falsely of overlapping copies there.
    for (int i = 0; i < 17; ++i)
        templateChain[std::string(1, 't').append(std::to_string(i))]
            = std::string(R"({"template": "t)").append(std::to_string(i + 1)).append("\"}");
    // Each template of the chain asked for by the one before it, the first by the scene.
    std::string templateAskers;
    // Counts down because the message lists the innermost request first: t15 asked for by t14, and
    // so on to t1 asked for by t0. The path stays /T throughout, as these templates lie over one
    // another on a single object.
    for (int i = 15; i > 0; --i)
        templateAskers.append("template \"t")
            .append(std::to_string(i))
            .append("\" asked for by DIR/templates/t")
            .append(std::to_string(i - 1))
            .append(".json: /T; ");
    // The last link is the scene's own request, which ends the list and so has no semicolon after
    // it.
    templateAskers += "template \"t0\" asked for by test.json: /T";
    // Template faults carry the chain of requests in brackets; faults in the scene's own text have
    // none, even when they lie over a template. Positions point at the character where reading
    // failed: in {"name": "B",,} the second comma is character 14, and 1e999 is reported at its
    // last character, 45. The unsigned 64-bit maximum is refused as a count rather than wrapped to
    // a negative one. Control characters are written out as escapes, which keeps a message on one
    // line and out of the terminal's control.
    const Case cases[] = {
        {"a template that names itself", {{"van", R"({"name": "Van", "template": "van"})"}},
            R"({"objects": [{"template": "van", "name": "V"}]})",
            "DIR/templates/van.json: /V: template: templates include each other: van -> van "
            "(template \"van\" asked for by test.json: /V)"},
        {"two templates that name each other",
            {{"a", R"({"template": "b"})"}, {"b", R"({"template": "a"})"}},
            R"({"objects": [{"template": "a", "name": "X"}]})",
            "DIR/templates/b.json: /X: template: templates include each other: a -> b -> a "
            "(template \"b\" asked for by DIR/templates/a.json: /X; template \"a\" asked for by "
            "test.json: /X)"},
        {"a template that holds itself as a child",
            {{"loopy",
                R"({"name": "Loopy", "children": [{"name": "Inner", "template": "loopy"}]})"}},
            R"({"objects": [{"template": "loopy", "name": "L"}]})",
            "DIR/templates/loopy.json: /L/Inner: template: templates include each other: loopy -> "
            "loopy (template \"loopy\" asked for by test.json: /L)"},
        {"two templates that hold each other as children",
            {{"outer", R"({"name": "Outer", "children": [{"name": "Mid", "template": "inner"}]})"},
                {"inner",
                    R"({"name": "In", "children": [{"name": "Back", "template": "outer"}]})"}},
            R"({"objects": [{"template": "outer", "name": "O"}]})",
            "DIR/templates/inner.json: /O/Mid/Back: template: templates include each other: outer "
            "-> inner -> outer (template \"inner\" asked for by DIR/templates/outer.json: /O/Mid; "
            "template \"outer\" asked for by test.json: /O)"},
        {"a template kept for copies that holds itself",
            {{"again", R"({"name": "D", "children": [{"name": "Again", "template": "again"}]})"}},
            R"({"objects": [{"name": "M", "components": [{"type": "Probe", "target": "template:again"}]}]})",
            "DIR/templates/again.json: template:/again/Again: template: templates include each "
            "other: again -> again (template \"again\" asked for by test.json: /M [Probe]: "
            "target)"},
        {"seventeen templates over each other", templateChain,
            R"({"objects": [{"template": "t0", "name": "T"}]})",
            "DIR/templates/t15.json: /T: template: templates nest more than 16 deep ("
                + templateAskers + ")"},
        {"a missing template", {}, R"({"objects": [{"template": "missing", "name": "A"}]})",
            "DIR/templates/missing.json: cannot open the file (template \"missing\" asked for by "
            "test.json: /A)"},
        {"a missing template asked for by a template",
            {{"hatted",
                R"({"name": "Hatted", "children": [{"name": "Hat", "template": "nohat"}]})"}},
            R"({"objects": [{"template": "hatted", "name": "H"}]})",
            "DIR/templates/nohat.json: cannot open the file (template \"nohat\" asked for by "
            "DIR/templates/hatted.json: /H/Hat; template \"hatted\" asked for by test.json: /H)"},
        {"a syntax error in a template", {{"broken", R"({"name": "B",,})"}},
            R"({"objects": [{"template": "broken", "name": "A"}]})",
            "DIR/templates/broken.json: syntax error at line 1, column 14 near '\"B\",,' (template "
            "\"broken\" asked for by test.json: /A)"},
        {"a template's fault in a component the scene adds a field to",
            {{"fig", R"({"name": "Fig", "components": [{"type": "Probe", "count": "x"}]})"}},
            R"({"objects": [{"template": "fig", "name": "A", "components": [{"type": "Probe", "label": "mine"}]}]})",
            "DIR/templates/fig.json: /A [Probe]: count: expected an integer, got \"x\" (template "
            "\"fig\" asked for by test.json: /A)"},
        {"a template's fault in a child the scene adds a key to",
            {{"kid", R"({"name": "K", "children": [{"name": "Head", "tag": 7}]})"}},
            R"({"objects": [{"template": "kid", "name": "A", "children": [{"name": "Head", "position": [0, 1, 0]}]}]})",
            "DIR/templates/kid.json: /A/Head: tag: expected a string, got 7 (template \"kid\" "
            "asked for by test.json: /A)"},
        {"a template's child without a name",
            {{"noname", R"({"name": "N", "children": [{"tag": "x"}]})"}},
            R"({"objects": [{"template": "noname", "name": "A"}]})",
            "DIR/templates/noname.json: /A/: name: every object needs a non-empty \"name\" "
            "(template \"noname\" asked for by test.json: /A)"},
        {"the scene's fault over a template's component",
            {{"fig", R"({"name": "Fig", "components": [{"type": "Probe", "count": 1}]})"}},
            R"({"objects": [{"template": "fig", "name": "A", "components": [{"type": "Probe", "count": "x"}]}]})",
            "test.json: /A [Probe]: count: expected an integer, got \"x\""},
        {"the scene's children that are no list, over a template's",
            {{"kid", R"({"name": "K", "children": [{"name": "Head"}]})"}},
            R"({"objects": [{"template": "kid", "name": "A", "children": 5}]})",
            "test.json: /A: children: expected a list of objects"},
        {"the scene's components that are no list, over a template's",
            {{"fig", R"({"name": "Fig", "components": [{"type": "Probe"}]})"}},
            R"({"objects": [{"template": "fig", "name": "A", "components": {}}]})",
            "test.json: /A: components: expected a list of components"},
        {"the scene's component type that is no text, over a template's",
            {{"fig", R"({"name": "Fig", "components": [{"type": "Probe"}]})"}},
            R"({"objects": [{"template": "fig", "name": "A", "components": [{"type": 5}]}]})",
            "test.json: /A: type: a component needs a \"type\" string"},
        {"the scene's child name that is no text, over a template's",
            {{"kid", R"({"name": "K", "children": [{"name": "Head"}]})"}},
            R"({"objects": [{"template": "kid", "name": "A", "children": [{"name": 5}]}]})",
            "test.json: /A/: name: every object needs a non-empty \"name\""},
        {"a template name that is no text", {},
            R"({"objects": [{"template": ["x"], "name": "A"}]})",
            "test.json: /A: template: expected a template name, got [\"x\"]"},
        {"a key of the loader's own", {}, R"({"objects": [{"name": "A", "$from": 5}]})",
            "test.json: /A: $from: unknown key"},
        {"a field of the loader's own", {},
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "$keyFrom": 1}]}]})",
            "test.json: /A [Probe]: $keyFrom: unknown field of Probe"},
        {"values nested 100,000 deep", {}, repeated("[", 100000),
            "test.json: values nest more than 64 deep at line 1"},
        {"objects nested 100,000 deep", {},
            R"({"objects": [)" + nestedChildren(100000, R"("name": "c")") + "]}",
            "test.json: values nest more than 64 deep at line 1"},
        // Brackets in texts and comments are no values; the line is the one the 65th opens on.
        {"values nested too deep past brackets that are none", {},
            "// [[[[\n/* {{{{\n */ {\"objects\": [\"[[[[\\\"[[\",\n" + repeated("[", 62) + "\n["
                + repeated("]", 63) + "]}",
            "test.json: values nest more than 64 deep at line 5"},
        {"values nested too deep in a template", {{"deepval", probeNumbersTooDeep}},
            R"({"objects": [{"template": "deepval", "name": "A"}]})",
            "DIR/templates/deepval.json: values nest more than 64 deep at line 2 (template "
            "\"deepval\" asked "
            "for by test.json: /A)"},
        {"objects nested too deep through templates",
            {{"tower",
                 R"({"name": "T", "children": [)"
                     + nestedChildren(20, R"("name": "c", "template": "top")") + "]}"},
                {"top",
                    R"({"name": "Top", "children": [)" + nestedChildren(20, R"("name": "c")")
                        + "]}"}},
            R"({"objects": [{"template": "tower", "name": "A"}]})",
            "DIR/templates/top.json: /A" + repeated("/c", 32)
                + ": objects nest more than 32 deep (template \"top\" asked for by "
                  "DIR/templates/tower.json: /A"
                + repeated("/c", 21) + "; template \"tower\" asked for by test.json: /A)"},
        {"a number too large for any", {},
            R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
            "test.json: number out of range at line 1, column 45 near '1e999'"},
        {"a count past the integers", {},
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
            "test.json: /A [Probe]: count: expected an integer, got 18446744073709551615"},
        {"a newline in a key", {}, "{\"objects\": [{\"name\": \"A\", \"bad\\nkey\": 1}]}",
            "test.json: /A: bad\\nkey: unknown key"},
        {"an escape sequence in a name", {},
            "{\"objects\": [{\"name\": \"A\\u001b[31m\", \"colour\": 1}]}",
            "test.json: /A\\x1b[31m: colour: unknown key"},
        {"a control character inside a text", {}, "{\"objects\": [{\"name\": \"A\x1b\"}]}",
            "test.json: syntax error at line 1, column 25 near '\"A<U+001B>'"},
    };
    for (const Case& c : cases) {
        // Adds the case's title to a failure, since the messages of neighbouring rows look much
        // alike.
        SCOPED_TRACE(c.what);
        // Must come before the world, which is opened on its path. Locals go in reverse order, so
        // the world is gone before its folder is deleted, and the folder before the next row
        // writes its own.
        const TemplateFolder folder(c.templates);
        TestWorld w(folder.dir());
        EXPECT_EQ(w.refusal(c.scene), folder.expand(c.message));
    }
}

// Only regular files are read, and only up to a size: a device, a folder or a FIFO with no
// writer is refused at once rather than read for ever or waited on.
TEST(SceneLoader, FilesThatAreNoSceneTextAreRefused)
{
    const TemplateFolder folder({});
    // Put among the templates so that it can be reached both by its path and, at the end of the
    // test, by the template name "fifo".
    const std::string fifo = folder.dir() + "/templates/fifo.json";
    // Without the FIFO the cases below would report a missing file instead, so the test stops if
    // it cannot be made.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = folder.dir() + "/large.json";
    {
        // The inner block closes the stream, so the whole file is on disk before it is loaded.
        std::ofstream out(large);
        // 5 << 20 is 5,242,880 characters, past the 4,194,304 of 4 MiB. The text is otherwise a
        // well-formed scene, so its size is the only thing to refuse.
        out << R"({"objects": [], "name": ")" << std::string(5 << 20, 'x') << "\"}";
    }
    struct Case {
        std::string path;
        std::string message;
    };
    // The folder and the FIFO exist but are not regular files, and so get a different message from
    // the path where nothing exists.
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: not a regular file"},
        {folder.dir(), folder.dir() + ": not a regular file"},
        {fifo, fifo + ": not a regular file"},
        {large, large + ": larger than the 4 MiB a scene file may hold"},
        {folder.dir() + "/none.json", folder.dir() + "/none.json: cannot open the file"},
    };
    for (const Case& c : cases) {
        TestWorld w(folder.dir());
        std::string error;
        EXPECT_FALSE(w.engine->loadSceneFile(c.path, -1, &error)) << c.path;
        EXPECT_EQ(error, c.message);
    }
    TestWorld w(folder.dir());
    // A template file goes through the same check as a scene file, and its message also says who
    // asked for it.
    EXPECT_EQ(w.refusal(R"({"objects": [{"template": "fifo", "name": "A"}]})"),
        fifo + ": not a regular file (template \"fifo\" asked for by test.json: /A)");
}

} // namespace
