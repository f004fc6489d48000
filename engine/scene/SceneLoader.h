#pragma once

#include <memory>
#include <string>

class Engine;
class Scene;

// Builds a scene from a scene file.
//
// A scene file is a JSON object:
//   { "name": "Street", "objects": [ <object>, ... ] }
// and an object is
//   { "name": "Kiosk", "tag": "ground", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] or s,
//     "template": "figure",            (start from scenes/templates/figure.json, then override)
//     "components": [ { "type": "GameController", "enabled": true, "<field>": <value>, ... } ],
//     "children": [ <object>, ... ] }
// Over a template, the object's own keys win; a component overrides the fields of the
// template's first component of the same type, or is added; a child overrides the template's
// child of the same name, or is added. `//` and `/* */` comments may stand anywhere between
// values. scenes/README.md is this format for level designers.
//
// Field values: true/false, numbers, strings, [x, y] and [x, y, z], colours as [r, g, b(, a)]
// or "#rrggbb(aa)", pictures and sounds by name, lists as arrays. References: "/Root/Child"
// from the scene's roots, "." or "./Child" or "../Sibling" from the component's own object,
// "template:NAME" for a template kept for copies during play, null for none. A reference to a
// behaviour takes the first behaviour of the field's class on that object. A bound call is
// { "target": <reference>, "call": "Class.operation", "args": ["..."] }.
//
// A file is taken whole or refused whole: the first fault (syntax, unknown key, component or
// field, wrong type, dangling reference, failed check) refuses it with one message, on one
// line, naming the file that wrote the value at fault, the object path and the field; for a
// template also who asked for it, file and object, up to the loaded file. Control characters
// that a file or its name holds are written as escapes ("\n", "\x1b").
//
// Bounds, far above what a scene needs, keep a careless or hostile file from taking the memory
// or the stack: only regular files are read (a device or a FIFO is refused without waiting), up
// to a few MiB; values nest a bounded number of levels, objects too; a template that includes
// itself, through "template" keys or through children, is refused with the chain
// ("a -> b -> a"), and so is a line of descent through too many templates.
//
// Checks are the conditions a behaviour class declares on its fields (ClassBuilder: a list's
// least length, a bound on a number, a reference that must be set). They run once the whole
// file is built and its references resolved, before any behaviour is loaded or started, on
// every component the load built: the scene's own objects, objects built over a template (with
// the scene's overrides merged in, so the scene may set what the template leaves at its
// default) and the templates built for "template:" references (copied during play as they are,
// so they must pass as they are). A template file is held to the same checks on its own:
// --check-scenes loads each template alone and reports one that leaves a checked field for its
// scene to set. A field only a scene can fill belongs on the scene's object, not the template.
class SceneLoader {
public:
    explicit SceneLoader(Engine& engine)
        : engine_(engine)
    { }

    // The scene in `path`, built but not yet awake; null with `error` set when refused.
    std::unique_ptr<Scene> load(const std::string& path, int index, std::string& error);
    // The same from the text of a scene file; `label` stands for the file in messages.
    std::unique_ptr<Scene> loadText(
        const std::string& text, const std::string& label, int index, std::string& error);

private:
    Engine& engine_;
};
