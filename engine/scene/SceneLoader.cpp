#include "engine/scene/SceneLoader.h"

#include "engine/Engine.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/BoundCall.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

using json = nlohmann::json;

namespace {

using Kind = BehaviourClass::Kind;

struct LoadError {
    std::string message;
};

// Where a value came from, for the one message that refuses a file.
struct Place {
    std::string file;
    std::string objectPath;
    std::string field;

    [[noreturn]] void fail(const std::string& problem) const
    {
        std::string m = file;
        if (!objectPath.empty())
            m += ": " + objectPath;
        if (!field.empty())
            m += ": " + field;
        throw LoadError {m + ": " + problem};
    }
};

std::string describe(const json& v)
{
    std::string s = v.dump();
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

json parseJson(const std::string& text, const Place& place)
{
    try {
        return json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        place.fail(std::string("syntax error: ") + e.what());
    }
}

std::string readText(const std::string& path, const Place& place)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        place.fail("cannot open the file");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

json readJson(const std::string& path, const Place& place)
{
    return parseJson(readText(path, place), place);
}

bool validTemplateName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

// ---- values ----

int asInt(const json& v, const Place& at)
{
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return static_cast<int>(n);
    }
    at.fail("expected an integer, got " + describe(v));
}

float asFloat(const json& v, const Place& at)
{
    if (v.is_number()) {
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

Color asColor(const json& v, const Place& at)
{
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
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

template <class T, class Parse>
void setValue(void* address, bool list, const json& v, const Place& at, Parse parse)
{
    if (!list) {
        *static_cast<T*>(address) = parse(v, at);
        return;
    }
    if (!v.is_array())
        at.fail("expected a list, got " + describe(v));
    auto& out = *static_cast<std::vector<T>*>(address);
    out.clear();
    for (const json& e : v)
        out.push_back(parse(e, at));
}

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
    case Kind::Object:
    case Kind::Behaviour:
    case Kind::Call:
        break;
    }
}

// ---- templates ----

// Over a template: the instance's keys win; components merge by type, children by name.
void mergeInto(json& base, const json& over)
{
    for (const auto& [key, value] : over.items()) {
        if (key == "components" && base.contains(key) && base[key].is_array() && value.is_array()) {
            // Only the template's own components are matched: two of one type that the instance
            // adds are two components.
            const size_t fromTemplate = base[key].size();
            std::vector<bool> taken(fromTemplate, false);
            for (const json& comp : value) {
                bool merged = false;
                for (size_t i = 0; i < fromTemplate && !merged; ++i)
                    if (!taken[i] && comp.is_object()
                        && base[key][i].value("type", "") == comp.value("type", "#")) {
                        taken[i] = merged = true;
                        base[key][i].update(comp);
                    }
                if (!merged)
                    base[key].push_back(comp);
            }
        } else if (key == "children" && base.contains(key) && base[key].is_array()
            && value.is_array()) {
            for (const json& child : value) {
                bool merged = false;
                for (json& mine : base[key])
                    if (!merged && child.is_object() && mine.is_object() && child.contains("name")
                        && mine.value("name", "") == child["name"]) {
                        mergeInto(mine, child);
                        merged = true;
                    }
                if (!merged)
                    base[key].push_back(child);
            }
        } else if (key == "$keyFrom" && base.contains(key) && base[key].is_object()) {
            base[key].update(value);
        } else if (key != "template") {
            base[key] = value;
        }
    }
}

class Builder {
public:
    Builder(Engine& engine, Scene& scene, std::string file)
        : engine_(engine)
        , scene_(scene)
        , file_(std::move(file))
    { }

    void buildScene(const json& doc)
    {
        const Place top {file_, "", ""};
        if (!doc.is_object())
            top.fail("expected a scene object { \"name\": ..., \"objects\": [...] }");
        for (const auto& [key, value] : doc.items())
            if (key != "name" && key != "objects")
                Place {file_, "", key}.fail("unknown key");
        const json& objects = doc.contains("objects") ? doc["objects"] : json::array();
        if (!objects.is_array())
            Place {file_, "", "objects"}.fail("expected a list of objects");
        for (const json& o : objects)
            buildObject(expand(o, file_, "/", 0), nullptr, "");
        resolveAll();
        checkAll();
    }

private:
    struct Pending {
        Behaviour* owner;
        const BehaviourClass::Field* field;
        json value;
        Place place;
    };

    // A component as built, with the file and object it was written in, for its checks.
    struct Built {
        Behaviour* behaviour;
        Place place;
    };

    std::string templatePath(const std::string& name, const Place& at) const
    {
        if (!validTemplateName(name))
            at.fail("template name \"" + name + "\" must be letters, digits, '_' or '-'");
        return engine_.settings().scenesDir + "/templates/" + name + ".json";
    }

    // The object description with its template (and theirs) merged under it.
    json expand(const json& desc, const std::string& file, const std::string& path, int depth)
    {
        const Place at {file, path, ""};
        if (!desc.is_object())
            at.fail("expected an object, got " + describe(desc));
        if (!desc.contains("template"))
            return desc;
        if (depth > 16)
            at.fail("templates nest too deeply (a template that includes itself?)");
        const std::string name = asString(desc["template"], Place {file, path, "template"});
        const std::string tfile = templatePath(name, Place {file, path, "template"});
        json base = expand(readJson(tfile, Place {tfile, "", ""}), tfile, "/", depth + 1);
        if (!base.contains("$from"))
            base["$from"] = tfile;
        markOrigin(base, tfile);
        json own = desc;
        markOrigin(own, file);
        mergeInto(base, own);
        return base;
    }

    // Object keys and components remember the file they were written in, so a fault in one
    // names that file even when it sits on an object copied from a template. The first mark
    // stands: a child brought in by a template keeps the template's file.
    static void markOrigin(json& desc, const std::string& file)
    {
        if (!desc.is_object())
            return;
        json& keyFrom = desc["$keyFrom"];
        if (!keyFrom.is_object())
            keyFrom = json::object();
        for (const auto& [key, value] : desc.items())
            if (key[0] != '$' && key != "components" && key != "children" && key != "template"
                && !keyFrom.contains(key))
                keyFrom[key] = file;
        if (desc.contains("components") && desc["components"].is_array())
            for (json& c : desc["components"])
                if (c.is_object() && !c.contains("$from"))
                    c["$from"] = file;
        if (desc.contains("children") && desc["children"].is_array())
            for (json& child : desc["children"])
                markOrigin(child, file);
    }

    void buildObject(const json& desc, SceneObject* parent, const std::string& parentPath)
    {
        const std::string file = desc.value("$from", file_);
        const std::string nameHere = desc.contains("name") && desc["name"].is_string()
            ? desc["name"].get<std::string>()
            : "";
        const std::string path = parentPath + "/" + nameHere;
        const Place at {file, path, ""};
        if (nameHere.empty())
            Place {file, path, "name"}.fail("every object needs a non-empty \"name\"");
        SceneObject& object = scene_.createObject(nameHere, parent);
        const json& keyFrom = desc.contains("$keyFrom") ? desc["$keyFrom"] : json::object();
        for (const auto& [key, value] : desc.items())
            applyObjectKey(object, key, value, Place {keyFrom.value(key, file), path, key});
        if (desc.contains("children")) {
            if (!desc["children"].is_array())
                Place {file, path, "children"}.fail("expected a list of objects");
            for (const json& c : desc["children"])
                buildObject(expand(c, file, path, 0), &object, path);
        }
    }

    void applyObjectKey(
        SceneObject& object, const std::string& key, const json& value, const Place& at)
    {
        if (key == "name" || key == "children" || key[0] == '$')
            return;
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
            if (!value.is_array())
                at.fail("expected a list of components");
            for (const json& c : value)
                addComponent(object, c, Place {at.file, at.objectPath, ""});
        } else
            at.fail("unknown key");
    }

    void addComponent(SceneObject& object, const json& desc, const Place& objectPlace)
    {
        if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
            Place {objectPlace.file, objectPlace.objectPath, "type"}.fail(
                "a component needs a \"type\" string");
        const std::string type = desc["type"].get<std::string>();
        const BehaviourClass* cls = engine_.registry().find(type);
        if (!cls)
            Place {objectPlace.file, objectPlace.objectPath, "type"}.fail(
                "unknown component \"" + type + "\"");
        Behaviour& b = object.addBehaviour(*cls);
        const std::string where = objectPlace.objectPath + " [" + type + "]";
        const std::string file = desc.value("$from", objectPlace.file);
        built_.push_back({&b, Place {file, where, ""}});
        for (const auto& [key, value] : desc.items()) {
            const Place at {file, where, key};
            if (key == "type" || key == "$from")
                continue;
            if (key == "enabled") {
                if (!value.is_boolean())
                    at.fail("expected true or false, got " + describe(value));
                b.setEnabled(value.get<bool>());
                continue;
            }
            const BehaviourClass::Field* f = cls->field(key);
            if (!f)
                at.fail("unknown field of " + type);
            if (f->kind == Kind::Object || f->kind == Kind::Behaviour || f->kind == Kind::Call)
                pending_.push_back({&b, f, value, at});
            else
                setPlainField(b, *f, value, at);
        }
    }

    // ---- checks ----

    // Once every reference is resolved, templates for copies included: the classes' own
    // conditions on their fields, before anything starts.
    void checkAll() const
    {
        for (const Built& built : built_)
            for (const BehaviourClass::Check& check : built.behaviour->behaviourClass().checks())
                if (std::string fault = check.fault(*built.behaviour); !fault.empty())
                    Place {built.place.file, built.place.objectPath, check.field}.fail(fault);
    }

    // ---- references ----

    void resolveAll()
    {
        // Index loop: resolving a "template:" reference builds the template, which may add more.
        for (size_t i = 0; i < pending_.size(); ++i) {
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
        if (target && !found)
            p.place.fail("no " + f.refClassName + " on " + describe(v));
        f.store(*p.owner, found);
    }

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
        if (static_cast<int>(call.args.size()) != op->arity)
            at.fail(named + " takes " + std::to_string(op->arity) + " argument(s), the call gives "
                + std::to_string(call.args.size()));
        SceneObject* target = findObject(owner.object(), v["target"], at);
        call.target = Ref<Behaviour>(target->findBehaviour(*cls));
        if (!call.target)
            at.fail("no " + cls->name() + " on " + describe(v["target"]));
        return call;
    }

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
        if (SceneObject* made = scene_.findTemplate(name))
            return made;
        const std::string tfile = templatePath(name, at);
        json desc = expand(readJson(tfile, Place {tfile, "", ""}), tfile, "/", 0);
        if (!desc.contains("$from"))
            desc["$from"] = tfile;
        desc["name"] = name;
        buildObject(desc, &scene_.templateHolder(), "template:");
        return scene_.findTemplate(name);
    }

    Engine& engine_;
    Scene& scene_;
    std::string file_;
    std::vector<Pending> pending_;
    std::vector<Built> built_;
};

} // namespace

std::unique_ptr<Scene> SceneLoader::load(const std::string& path, int index, std::string& error)
{
    try {
        return loadText(readText(path, Place {path, "", ""}), path, index, error);
    } catch (const LoadError& e) {
        error = e.message;
    }
    return nullptr;
}

std::unique_ptr<Scene> SceneLoader::loadText(
    const std::string& text, const std::string& label, int index, std::string& error)
{
    try {
        const json doc = parseJson(text, Place {label, "", ""});
        std::string name = doc.is_object() && doc.contains("name") && doc["name"].is_string()
            ? doc["name"].get<std::string>()
            : label;
        auto scene = std::make_unique<Scene>(engine_, std::move(name), index);
        Builder(engine_, *scene, label).buildScene(doc);
        return scene;
    } catch (const LoadError& e) {
        error = e.message;
    } catch (const std::exception& e) {
        // A fault in the loader itself, not in the file: still refuse cleanly.
        error = label + ": " + e.what();
    }
    return nullptr;
}
