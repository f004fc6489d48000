/*
 * Turns JSON scene text into a live Scene, or into an error message and no scene. Each object
 * description is first checked and marked with the source that wrote it, then merged over its
 * templates, then built into scene objects whose plain fields are set at once. References and
 * calls are queued while building and resolved once the loaded file's hierarchy stands, since they
 * may point at objects built later; the classes' own checks run last, on resolved fields. A
 * problem in the data throws a LoadError, which the loading functions turn into text while
 * unwinding frees the half-built scene.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/Engine.h"
#include "engine/core/PrintableText.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/BoundCall.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SceneText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

using Kind = BehaviourClass::Kind;

// What a file may build, far above anything shipped: objects nest 9 deep, templates 5 deep along
// one line of descent and a stage has about 2,000 objects. Past these a file is refused before
// it can take the memory or the stack (SceneText bounds its size and how deep its values nest).
constexpr int kMaxObjectDepth = 32;
// Compared with the length of a Lineage before the next name is added: 16 templates may be open
// along one line, the 17th is refused.
constexpr size_t kMaxTemplateDepth = 16;
// Counted over a whole load, objects of templates included: object 100000 is still built, the next
// one is refused.
constexpr int kMaxObjects = 100000;

// Not derived from std::exception, so a handler for that type does not take it: it needs the
// handler of its own that load and loadText have.
struct LoadError {
    std::string message;
};

// Where a value came from, for the one message that refuses a file. `askedBy` says, for a
// template, which file and object asked for it (and who asked for that one).
struct Place {
    std::string file;
    std::string objectPath;
    std::string field;
    std::string askedBy;

    // Joins the parts that are set, so file "a.json", path "/Van", field "tag" and problem
    // "unknown key" read "a.json: /Van: tag: unknown key". It never returns, which lets
    // value-returning functions such as asInt end with a call to it.
    [[noreturn]] void fail(const std::string& problem) const
    {
        std::string m = file;
        if (!objectPath.empty())
            m += ": " + objectPath;
        if (!field.empty())
            m += ": " + field;
        m += ": " + problem;
        if (!askedBy.empty())
            m += " (" + askedBy + ")";
        throw LoadError {m};
    }

    // "template "van" asked for by scene5.json: /Street/Van; template ... "
    std::string asking(const std::string& templateName) const
    {
        // The asker's own askedBy goes last, so a chain reads from the newest request back to the
        // loaded file.
        std::string text = "template \"" + templateName + "\" asked for by " + file;
        if (!objectPath.empty())
            text += ": " + objectPath;
        if (!field.empty())
            text += ": " + field;
        if (!askedBy.empty())
            text += "; " + askedBy;
        return text;
    }
};

// A dump of more than 60 bytes keeps its first 57 and gains three dots, so a whole subtree in the
// wrong place still gives a short message.
std::string describe(const json& v)
{
    std::string s = v.dump();
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// Parsing is tried only when reading succeeded, so `problem` always belongs to the step that
// failed. `place` names the file being read, not the one that asked for it.
json readJson(const std::string& path, const Place& place)
{
    std::string text, problem;
    json doc;
    if (!SceneText::read(path, text, problem) || !SceneText::parse(text, doc, problem))
        place.fail(problem);
    return doc;
}

// templatePath pastes the name into a file path. With dots and slashes refused, it can only name a
// file directly in the templates folder.
bool validTemplateName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    // std::isalnum is undefined for negative values, which a plain char holding a non-ASCII byte
    // may be, hence the cast.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

// An object's "name" when it has one that is a string, else empty.
std::string nameOf(const json& desc)
{
    const auto it = desc.find("name");
    return it != desc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// ---- values ----

int asInt(const json& v, const Place& at)
{
    // The unsigned case comes first because is_number_integer also holds for unsigned values, and
    // a huge one read as int64_t would wrap. A value out of range falls through to the failure
    // below: 2147483648 is refused, and so is 3.0, which JSON holds as a floating-point number.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return v.get<int>();
    } else if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return static_cast<int>(n);
    }
    at.fail("expected an integer, got " + describe(v));
}

float asFloat(const json& v, const Place& at)
{
    if (v.is_number()) {
        // The range is tested as a double, before narrowing, because converting a double beyond
        // float's range is undefined. 1e39 is therefore refused instead of becoming infinity;
        // integers are accepted.
        const double d = v.get<double>();
        if (std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max())
            return static_cast<float>(d);
    }
    at.fail("expected a number, got " + describe(v));
}

std::string asString(const json& v, const Place& at)
{
    if (!v.is_string())
        at.fail("expected a string, got " + describe(v));
    return v.get<std::string>();
}

// The length must match exactly; an element that is no number is reported under the place of the
// whole field.
template <int N>
glm::vec<N, float> asVec(const json& v, const Place& at)
{
    if (!v.is_array() || v.size() != N)
        at.fail("expected an array of " + std::to_string(N) + " numbers, got " + describe(v));
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i)
        out[i] = asFloat(v[i], at);
    return out;
}

// Text channels are scaled from 0-255 to 0-1, while array channels are taken as written, with no
// range check. "#ff8000" gives 1, 128/255 (about 0.502), 0 and, with no fourth pair, alpha 1.
Color asColor(const json& v, const Place& at)
{
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // The lengths count the '#': three or four pairs of digits. Testing every digit here means
        // std::stoi below cannot throw on a stray character.
        const bool shaped = (s.size() == 7 || s.size() == 9) && s[0] == '#'
            && s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shaped)
            at.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + describe(v));
        auto channel = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
        return {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        Color c {asFloat(v[0], at), asFloat(v[1], at), asFloat(v[2], at), 1.0f};
        if (v.size() == 4)
            c.a = asFloat(v[3], at);
        return c;
    }
    at.fail("expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\", got " + describe(v));
}

// `address` must point to a T, or to a std::vector<T> when `list` is set. The casts are unchecked,
// so the caller has to pair T with the field's kind correctly.
template <class T, class Parse>
void setValue(void* address, bool list, const json& v, const Place& at, Parse parse)
{
    if (!list) {
        *static_cast<T*>(address) = parse(v, at);
        return;
    }
    if (!v.is_array())
        at.fail("expected a list, got " + describe(v));
    // The file's list replaces whatever the field held by default; it does not extend it.
    auto& out = *static_cast<std::vector<T>*>(address);
    out.clear();
    for (const json& e : v)
        out.push_back(parse(e, at));
}

// The one place that pairs each plain Kind with its C++ type. The types must agree with the
// members the fields describe, since setValue writes through a void pointer.
void setPlainField(Behaviour& b, const BehaviourClass::Field& f, const json& v, const Place& at)
{
    void* address = f.address(b);
    switch (f.kind) {
    case Kind::Bool:
        setValue<bool>(address, f.list, v, at, [](const json& e, const Place& p) {
            if (!e.is_boolean())
                p.fail("expected true or false, got " + describe(e));
            return e.get<bool>();
        });
        break;
    case Kind::Int:
        setValue<int>(address, f.list, v, at, asInt);
        break;
    case Kind::Float:
        setValue<float>(address, f.list, v, at, asFloat);
        break;
    case Kind::String:
        setValue<std::string>(address, f.list, v, at, asString);
        break;
    case Kind::Vec2:
        setValue<glm::vec2>(address, f.list, v, at, asVec<2>);
        break;
    case Kind::Vec3:
        setValue<glm::vec3>(address, f.list, v, at, asVec<3>);
        break;
    case Kind::Color:
        setValue<Color>(address, f.list, v, at, asColor);
        break;
    case Kind::Image:
        setValue<ImageAsset>(address, f.list, v, at,
            [](const json& e, const Place& p) { return ImageAsset {asString(e, p)}; });
        break;
    case Kind::Sound:
        setValue<SoundClip>(address, f.list, v, at,
            [](const json& e, const Place& p) { return SoundClip {asString(e, p)}; });
        break;
    // Nothing to set here: addComponent queues these kinds in pending_, and resolveOne stores
    // them.
    case Kind::Object:
    case Kind::Behaviour:
    case Kind::Call:
        break;
    }
}

// ---- templates ----

// Every object and component remembers the file it was written in ("$from") and, key by key,
// the file that wrote each value ("$keyFrom"), as indexes into the builder's sources. Over a
// template the instance's values win and so do their marks: a fault names the file that wrote
// the value at fault, however the files were merged. No file may write a "$" key itself.
constexpr const char* kFrom = "$from";
// Holds an object of source indexes, such as {"tag": 0, "position": 2}: the loaded file wrote the
// tag, and source 2 wrote the position.
constexpr const char* kKeyFrom = "$keyFrom";

// Over a template: the instance's keys win; components merge by type, children by name.
void mergeInto(json& base, const json& over);

// Template [A, B] under instance [A, A] gives [A, B, A]: the first A merges into the template's,
// the second finds it taken and is appended.
void mergeComponents(json& base, const json& over)
{
    // Only the template's own components are matched: two of one type that the instance adds
    // are two components.
    const size_t fromTemplate = base.size();
    // Lets each template component be matched once. Without it, a second instance component of the
    // same type would overwrite the first one's values.
    std::vector<bool> taken(fromTemplate, false);
    for (const json& comp : over) {
        bool merged = false;
        for (size_t i = 0; i < fromTemplate && !merged; ++i)
            if (!taken[i] && base[i]["type"] == comp["type"]) {
                // Fields the instance leaves out keep the template's value. Its "$keyFrom" entries
                // are merged along with its values, while "$from" stays the template's, so faults
                // in untouched fields still name the template file.
                taken[i] = merged = true;
                for (const auto& [key, value] : comp.items())
                    if (key == kKeyFrom)
                        base[i][kKeyFrom].update(value);
                    else if (key != kFrom)
                        base[i][key] = value;
            }
        if (!merged)
            base.push_back(comp);
    }
}

// The first child of the same name is the match, and the merge goes on inside it; a child without
// a name is always appended.
void mergeChildren(json& base, const json& over)
{
    for (const json& child : over) {
        const std::string name = nameOf(child);
        json* mine = nullptr;
        for (json& candidate : base)
            if (!mine && !name.empty() && nameOf(candidate) == name)
                mine = &candidate;
        // `mine` points into base, so it must be used before any push_back, which may move the
        // elements.
        if (mine)
            mergeInto(*mine, child);
        else
            base.push_back(child);
    }
}

void mergeInto(json& base, const json& over)
{
    // "components" and "children" are merged only where base has them, and otherwise copied whole.
    // "$from" is skipped so the merged object keeps the template as its origin, and "template"
    // because it has done its work and applyObjectKey would refuse it as an unknown key.
    for (const auto& [key, value] : over.items()) {
        if (key == "components" && base.contains(key))
            mergeComponents(base[key], value);
        else if (key == "children" && base.contains(key))
            mergeChildren(base[key], value);
        else if (key == kKeyFrom)
            base[key].update(value);
        else if (key != kFrom && key != "template")
            base[key] = value;
    }
}

// A file the descriptions were read from: the loaded file, or a template with who asked for it.
struct Source {
    std::string file;
    std::string askedBy;
};

// The templates along one line of descent, outermost first: one named twice is a cycle.
using Lineage = std::vector<std::string>;

// Made for one load. The sources, queues and object count run on through the scene and every
// template it opens. Marks in the descriptions are indexes into sources_, so entries may only be
// appended, never removed or reordered.
class Builder {
public:
    Builder(Engine& engine, Scene& scene, std::string file)
        : engine_(engine)
        , scene_(scene)
        , file_(std::move(file))
    {
        // Must be entry 0: buildScene marks the file's own objects with source 0.
        sources_.push_back({file_, ""});
    }

    void buildScene(json doc)
    {
        const Place top {file_, "", "", ""};
        if (!doc.is_object())
            top.fail("expected a scene object { \"name\": ..., \"objects\": [...] }");
        for (const auto& [key, value] : doc.items())
            if (key != "name" && key != "objects")
                Place {file_, "", key, ""}.fail("unknown key");
        // A scene without "objects" is valid and stays empty; nothing has been queued, so there is
        // nothing to resolve or check.
        if (!doc.contains("objects"))
            return;
        json& objects = doc["objects"];
        if (!objects.is_array())
            Place {file_, "", "objects", ""}.fail("expected a list of objects");
        // All objects are marked before any is built: a misshapen last object is refused before
        // the first is created, and expand relies on the marks.
        for (json& o : objects)
            markOrigin(o, 0, "", "");
        for (json& o : objects) {
            // Each root starts a lineage of its own, so two roots using the same template are not
            // taken for a cycle.
            Lineage lineage;
            json desc = expand(std::move(o), "", "", lineage);
            buildObject(desc, nullptr, "", 1, lineage);
        }
        // Resolving comes first because it may build further templates, whose components join
        // built_, and because the checks read the resolved references.
        resolveAll();
        checkAll();
    }

private:
    // A reference to set later. The value and place are copies because the description they come
    // from is gone by the time resolveAll runs; the owner is held by pointer, so behaviours must
    // stay at their address until then.
    struct Pending {
        Behaviour* owner;
        const BehaviourClass::Field* field;
        json value;
        Place place;
    };

    // A component as built, with the files that wrote it and its fields, for its checks.
    struct Built {
        Behaviour* behaviour;
        std::string objectPath;
        int from;
        json keyFrom;
    };

    Place placeOf(int source, const std::string& objectPath, const std::string& field) const
    {
        const Source& s = sources_[static_cast<size_t>(source)];
        return {s.file, objectPath, field, s.askedBy};
    }

    // Needs a description that markOrigin or markComponents has marked: reading a missing key of a
    // const json is undefined.
    static int sourceOf(const json& desc) { return desc[kFrom].get<int>(); }

    // Where `key` of a marked object or component was written.
    Place placeOfKey(const json& desc, const std::string& objectPath, const std::string& key) const
    {
        // A key no file wrote, such as the missing "name" that buildObject refuses, falls back to
        // the file the object itself came from.
        const json& keyFrom = desc[kKeyFrom];
        const auto it = keyFrom.find(key);
        return placeOf(it != keyFrom.end() ? it->get<int>() : sourceOf(desc), objectPath, key);
    }

    std::string templatePath(const std::string& name, const Place& at) const
    {
        if (!validTemplateName(name))
            at.fail("template name \"" + name + "\" must be letters, digits, '_' or '-'");
        return engine_.settings().scenesDir + "/templates/" + name + ".json";
    }

    // An object description as one file wrote it, checked for its shape and marked with
    // `source`, its children with it. `name` stands for the object's own in paths (a template
    // takes the name of the object that asked for it).
    void markOrigin(json& desc, int source, const std::string& parentPath, std::string name)
    {
        // Checks the whole subtree and stops at the first fault. Children get an empty `name`, so
        // each takes its own.
        if (!desc.is_object())
            placeOf(source, parentPath, "").fail("expected an object, got " + describe(desc));
        if (name.empty())
            name = nameOf(desc);
        const std::string path = parentPath + "/" + name;
        // Gathered apart and stored at the end: were the marks added to desc inside the loop, it
        // could meet them and refuse them as "$" keys.
        json keyFrom = json::object();
        for (const auto& [key, value] : desc.items()) {
            if (!key.empty() && key[0] == '$')
                placeOf(source, path, key).fail("unknown key");
            keyFrom[key] = source;
        }
        if (desc.contains("template") && !desc["template"].is_string())
            placeOf(source, path, "template")
                .fail("expected a template name, got " + describe(desc["template"]));
        if (desc.contains("components"))
            markComponents(desc["components"], source, path);
        if (desc.contains("children")) {
            json& children = desc["children"];
            if (!children.is_array())
                placeOf(source, path, "children").fail("expected a list of objects");
            for (json& child : children)
                markOrigin(child, source, path, "");
        }
        desc[kFrom] = source;
        desc[kKeyFrom] = std::move(keyFrom);
    }

    void markComponents(json& components, int source, const std::string& path)
    {
        if (!components.is_array())
            placeOf(source, path, "components").fail("expected a list of components");
        for (json& c : components) {
            // Tested before the keys are walked, because the messages in that loop and the merging
            // by type both read "type" as a string.
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                placeOf(source, path, "type").fail("a component needs a \"type\" string");
            json keyFrom = json::object();
            for (const auto& [key, value] : c.items()) {
                if (!key.empty() && key[0] == '$')
                    placeOf(source, path + " [" + c["type"].get<std::string>() + "]", key)
                        .fail("unknown field of " + c["type"].get<std::string>());
                keyFrom[key] = source;
            }
            c[kFrom] = source;
            c[kKeyFrom] = std::move(keyFrom);
        }
    }

    // The marked description with its template (and theirs) merged under it; the templates
    // opened are added to `lineage`. `name` is the object's name as far as it is known.
    json expand(json desc, const std::string& parentPath, std::string name, Lineage& lineage)
    {
        if (!desc.contains("template"))
            return desc;
        if (name.empty())
            name = nameOf(desc);
        const Place at = placeOf(sourceOf(desc), parentPath + "/" + name, "template");
        const std::string templateName = desc["template"].get<std::string>();
        // Has to come before the file is opened: templates that include each other would otherwise
        // recurse until the stack ran out.
        refuseCycle(lineage, templateName, at);
        const std::string tfile = templatePath(templateName, at);
        lineage.push_back(templateName);
        // The field is left empty so that the text reads "asked for by a.json: /Van", without a
        // trailing "template".
        const Place asker {at.file, at.objectPath, "", at.askedBy};
        const int source = addSource(tfile, asker.asking(templateName));
        json base = readJson(tfile, placeOf(source, "", ""));
        markOrigin(base, source, parentPath, name);
        // The template's own template is merged in first, then desc over the result. If a uses b
        // and b uses c, then b goes over c and a over both, so the nearest description wins.
        // Templates named by children are left for buildObject to expand.
        base = expand(std::move(base), parentPath, name, lineage);
        mergeInto(base, desc);
        return base;
    }

    // With lineage a, b, c and name b, the message ends in "b -> c -> b": the chain starts at the
    // first use of the repeated name, leaving out a, which only led there.
    static void refuseCycle(const Lineage& lineage, const std::string& name, const Place& at)
    {
        const auto first = std::find(lineage.begin(), lineage.end(), name);
        if (first != lineage.end()) {
            std::string chain;
            for (auto it = first; it != lineage.end(); ++it)
                chain += *it + " -> ";
            at.fail("templates include each other: " + chain + name);
        }
        if (lineage.size() >= kMaxTemplateDepth)
            at.fail("templates nest more than " + std::to_string(kMaxTemplateDepth) + " deep");
    }

    // A template opened twice gets two entries, as each has its own askedBy. Growing the vector
    // leaves earlier Places valid, since they hold copies of the strings.
    int addSource(const std::string& file, std::string askedBy)
    {
        sources_.push_back({file, std::move(askedBy)});
        return static_cast<int>(sources_.size() - 1);
    }

    // `depth` counts the object itself: a root object is 1 deep.
    void buildObject(const json& desc, SceneObject* parent, const std::string& parentPath,
        int depth, const Lineage& lineage)
    {
        const std::string nameHere = nameOf(desc);
        const std::string path = parentPath + "/" + nameHere;
        if (nameHere.empty())
            placeOfKey(desc, path, "name").fail("every object needs a non-empty \"name\"");
        if (depth > kMaxObjectDepth)
            placeOf(sourceOf(desc), path, "")
                .fail("objects nest more than " + std::to_string(kMaxObjectDepth) + " deep");
        // Counted before the object is created, so the limit also stops wide scenes that never
        // nest deeply.
        if (++objectCount_ > kMaxObjects)
            placeOf(sourceOf(desc), path, "")
                .fail("more than " + std::to_string(kMaxObjects) + " objects");
        SceneObject& object = scene_.createObject(nameHere, parent);
        // json iterates its keys in sorted order, not in the order of the file, so "active" is
        // applied before "components" wherever they were written.
        for (const auto& [key, value] : desc.items())
            applyObjectKey(object, desc, key, value, path);
        if (desc.contains("children"))
            for (const json& c : desc["children"]) {
                // Each child extends a copy, so siblings may share a template, while a child
                // asking for one that it already lies within is refused as a cycle.
                Lineage childLineage = lineage;
                const json child = expand(c, path, "", childLineage);
                buildObject(child, &object, path, depth + 1, childLineage);
            }
    }

    // Skips what buildObject handles itself and the "$" marks. An empty key is no mark, since
    // key[0] is then the terminating zero, and ends as an unknown key. A single number as "scale"
    // goes to all three axes: 2 gives (2, 2, 2).
    void applyObjectKey(SceneObject& object, const json& desc, const std::string& key,
        const json& value, const std::string& path)
    {
        if (key == "name" || key == "children" || key[0] == '$')
            return;
        const Place at = placeOfKey(desc, path, key);
        if (key == "tag")
            object.setTag(asString(value, at));
        else if (key == "active") {
            if (!value.is_boolean())
                at.fail("expected true or false, got " + describe(value));
            object.setActive(value.get<bool>());
        } else if (key == "position")
            object.setLocalPosition(asVec<3>(value, at));
        else if (key == "rotation")
            object.setLocalEulerAngles(asVec<3>(value, at));
        else if (key == "scale")
            object.setLocalScale(
                value.is_number() ? glm::vec3(asFloat(value, at)) : asVec<3>(value, at));
        else if (key == "components") {
            for (const json& c : value)
                addComponent(object, c, path);
        } else
            at.fail("unknown key");
    }

    void addComponent(SceneObject& object, const json& desc, const std::string& objectPath)
    {
        const std::string type = desc["type"].get<std::string>();
        const BehaviourClass* cls = engine_.registry().find(type);
        if (!cls)
            placeOfKey(desc, objectPath, "type").fail("unknown component \"" + type + "\"");
        Behaviour& b = object.addBehaviour(*cls);
        const std::string where = objectPath + " [" + type + "]";
        // Recorded even when the file sets no field, so the class's checks also see components
        // left at their defaults.
        built_.push_back({&b, where, sourceOf(desc), desc[kKeyFrom]});
        for (const auto& [key, value] : desc.items()) {
            if (key == "type" || key[0] == '$')
                continue;
            const Place at = placeOfKey(desc, where, key);
            // Handled before the field lookup, so a class's own field named "enabled" could not be
            // set from a file.
            if (key == "enabled") {
                if (!value.is_boolean())
                    at.fail("expected true or false, got " + describe(value));
                b.setEnabled(value.get<bool>());
                continue;
            }
            const BehaviourClass::Field* f = cls->field(key);
            if (!f)
                at.fail("unknown field of " + type);
            // The target may not be built yet, so these wait for resolveAll; every other kind
            // depends on its value alone and is set now.
            if (f->kind == Kind::Object || f->kind == Kind::Behaviour || f->kind == Kind::Call)
                pending_.push_back({&b, f, value, at});
            else
                setPlainField(b, *f, value, at);
        }
    }

    // ---- checks ----

    // Once every reference is resolved, templates for copies included: the classes' own
    // conditions on their fields, before anything starts. A fault names the file that wrote the
    // field, or the component when no file did.
    void checkAll() const
    {
        // An empty string from a check means no fault; the first fault found ends the load.
        for (const Built& built : built_)
            for (const BehaviourClass::Check& check : built.behaviour->behaviourClass().checks())
                if (std::string fault = check.fault(*built.behaviour); !fault.empty()) {
                    const auto it = built.keyFrom.find(check.field);
                    placeOf(it != built.keyFrom.end() ? it->get<int>() : built.from,
                        built.objectPath, check.field)
                        .fail(fault);
                }
    }

    // ---- references ----

    void resolveAll()
    {
        // Index loop: resolving a "template:" reference builds the template, which may add more.
        for (size_t i = 0; i < pending_.size(); ++i) {
            // A copy, not a reference: resolving may build a template whose components push to
            // pending_, and that may move its elements.
            Pending p = pending_[i];
            resolve(p);
        }
    }

    void resolve(const Pending& p)
    {
        const BehaviourClass::Field& f = *p.field;
        if (f.list && !p.value.is_array())
            p.place.fail("expected a list, got " + describe(p.value));
        if (f.list) {
            // Entries are appended one by one in resolveOne, so the defaults have to go first for
            // the file's list to replace them.
            if (f.kind == Kind::Object)
                static_cast<std::vector<Ref<SceneObject>>*>(f.address(*p.owner))->clear();
            else if (f.kind == Kind::Call)
                static_cast<std::vector<BoundCall>*>(f.address(*p.owner))->clear();
            for (const json& e : p.value)
                resolveOne(p, e);
        } else {
            resolveOne(p, p.value);
        }
    }

    void resolveOne(const Pending& p, const json& v)
    {
        const BehaviourClass::Field& f = *p.field;
        void* address = f.address(*p.owner);
        if (f.kind == Kind::Call) {
            BoundCall call = resolveCall(*p.owner, v, p.place);
            if (f.list)
                static_cast<std::vector<BoundCall>*>(address)->push_back(std::move(call));
            else
                *static_cast<BoundCall*>(address) = std::move(call);
            return;
        }
        // null is a valid value for object and behaviour fields and stores an empty reference. A
        // call has no such form: resolveCall insists on a target.
        SceneObject* target = v.is_null() ? nullptr : findObject(p.owner->object(), v, p.place);
        if (f.kind == Kind::Object) {
            if (f.list)
                static_cast<std::vector<Ref<SceneObject>>*>(address)->push_back(
                    Ref<SceneObject>(target));
            else
                *static_cast<Ref<SceneObject>*>(address) = Ref<SceneObject>(target);
            return;
        }
        Behaviour* found = target ? behaviourOn(*target, f.accepts) : nullptr;
        // Fails only when an object was found but carries no fitting behaviour; a null reference
        // passes on to store as null.
        if (target && !found)
            p.place.fail("no " + f.refClassName + " on " + describe(v));
        f.store(*p.owner, found);
    }

    // When several behaviours fit, the first in the object's order is taken.
    static Behaviour* behaviourOn(
        SceneObject& object, const std::function<bool(const Behaviour&)>& accepts)
    {
        for (size_t i = 0; i < object.behaviourCount(); ++i)
            if (accepts(object.behaviour(i)))
                return &object.behaviour(i);
        return nullptr;
    }

    BoundCall resolveCall(Behaviour& owner, const json& v, const Place& at)
    {
        if (!v.is_object() || !v.contains("target") || !v.contains("call"))
            at.fail("expected a call { \"target\": ..., \"call\": \"Class.operation\", \"args\": "
                    "[...] }");
        for (const auto& [key, value] : v.items())
            if (key != "target" && key != "call" && key != "args")
                at.fail("unknown key \"" + key + "\" in a call");
        const std::string named = asString(v["call"], at);
        // Split at the first dot: "Door.open" names class "Door" and operation "open". A name
        // without a dot leaves cls null and gets the same message as an unknown class, so `dot` is
        // a real position from there on.
        const size_t dot = named.find('.');
        const BehaviourClass* cls
            = dot == std::string::npos ? nullptr : engine_.registry().find(named.substr(0, dot));
        if (!cls)
            at.fail("\"" + named + "\" does not name a known Class.operation");
        const BehaviourClass::Operation* op
            = cls->operation(std::string_view(named).substr(dot + 1));
        if (!op)
            at.fail(cls->name() + " has no operation \"" + named.substr(dot + 1) + "\"");
        BoundCall call;
        call.op = op;
        if (v.contains("args")) {
            if (!v["args"].is_array())
                at.fail("\"args\" must be a list of strings");
            for (const json& a : v["args"])
                call.args.push_back(asString(a, at));
        }
        // Arguments are kept as strings; only their number is checked here, against the
        // operation's arity.
        if (static_cast<int>(call.args.size()) != op->arity)
            at.fail(named + " takes " + std::to_string(op->arity) + " argument(s), the call gives "
                + std::to_string(call.args.size()));
        // findObject fails instead of returning null, so the result can be dereferenced without a
        // test.
        SceneObject* target = findObject(owner.object(), v["target"], at);
        call.target = Ref<Behaviour>(target->findBehaviour(*cls));
        if (!call.target)
            at.fail("no " + cls->name() + " on " + describe(v["target"]));
        return call;
    }

    // '/' searches from the scene's roots, '.' from the object that holds the reference, and
    // "template:" (nine characters, hence the substr) finds or builds a template. An empty string
    // fits none of these and is refused.
    SceneObject* findObject(SceneObject& from, const json& v, const Place& at)
    {
        const std::string ref = asString(v, at);
        SceneObject* found = nullptr;
        if (ref.rfind("template:", 0) == 0)
            found = templateObject(ref.substr(9), at);
        else if (!ref.empty() && ref[0] == '/')
            found = scene_.findPath(ref);
        else if (!ref.empty() && ref[0] == '.')
            found = from.findPath(ref);
        else
            at.fail("a reference is \"/Path/From/Root\", \"./Path\", \"../Path\" or "
                    "\"template:name\", got "
                + describe(v));
        if (!found)
            at.fail("no object at " + describe(v));
        return found;
    }

    SceneObject* templateObject(const std::string& name, const Place& at)
    {
        // Each template is built once and then shared by later references. This also ends
        // self-reference: a "template:" reference inside the template is only queued while it is
        // built, and finds the finished object when its turn comes.
        if (SceneObject* made = scene_.findTemplate(name))
            return made;
        const std::string tfile = templatePath(name, at);
        const int source = addSource(tfile, at.asking(name));
        json desc = readJson(tfile, placeOf(source, "", ""));
        markOrigin(desc, source, "template:", name);
        // Starts with the template's own name, so a file that includes itself through "template"
        // is refused as a cycle.
        Lineage lineage {name};
        desc = expand(std::move(desc), "template:", name, lineage);
        // Overrides any name the file gives, because findTemplate looks the object up by the name
        // in the reference.
        desc["name"] = name;
        // Depth starts again at 1 under the holder, but objectCount_ goes on counting from the
        // scene's objects.
        buildObject(desc, &scene_.templateHolder(), "template:", 1, lineage);
        return scene_.findTemplate(name);
    }

    Engine& engine_;
    Scene& scene_;
    std::string file_;
    // Index 0 is the loaded file; then every template file as it is opened.
    std::vector<Source> sources_;
    // Grows while resolveAll walks it, so it must be walked by index.
    std::vector<Pending> pending_;
    std::vector<Built> built_;
    int objectCount_ = 0;
};

} // namespace

// Only a failed read is reported here. Faults in the text are handled inside loadText, whose null
// result and `error` are passed on as they are.
std::unique_ptr<Scene> SceneLoader::load(const std::string& path, int index, std::string& error)
{
    try {
        std::string text, problem;
        if (!SceneText::read(path, text, problem))
            Place {path, "", "", ""}.fail(problem);
        return loadText(text, path, index, error);
    } catch (const LoadError& e) {
        error = printableText(e.message);
    }
    return nullptr;
}

// `label` stands for the file in messages and becomes the scene's name when the text gives none.
// On failure the result is null and `error` is set; on success `error` is left untouched.
std::unique_ptr<Scene> SceneLoader::loadText(
    const std::string& text, const std::string& label, int index, std::string& error)
{
    try {
        json doc;
        if (std::string problem; !SceneText::parse(text, doc, problem))
            Place {label, "", "", ""}.fail(problem);
        std::string name = doc.is_object() ? nameOf(doc) : std::string();
        auto scene
            = std::make_unique<Scene>(engine_, name.empty() ? label : std::move(name), index);
        // If this throws, `scene` goes out of scope and frees all that was built so far, so a
        // caller never receives a partial scene.
        Builder(engine_, *scene, label).buildScene(std::move(doc));
        return scene;
    } catch (const LoadError& e) {
        error = printableText(e.message);
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, from which bad_alloc
        // derives, or running out of memory would be reported as a fault of the loader.
        error = printableText(label) + ": too large to load";
    } catch (const std::exception&) {
        // A fault in the loader itself, not in the file: still refuse cleanly.
        error = printableText(label) + ": cannot be loaded (a fault of the loader)";
    }
    return nullptr;
}
