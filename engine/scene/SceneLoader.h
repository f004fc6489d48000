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
// child of the same name, or is added.
//
// Field values: true/false, numbers, strings, [x, y] and [x, y, z], colours as [r, g, b(, a)]
// or "#rrggbb(aa)", pictures and sounds by name, lists as arrays. References: "/Root/Child"
// from the scene's roots, "." or "./Child" or "../Sibling" from the component's own object,
// "template:NAME" for a template kept for copies during play, null for none. A reference to a
// behaviour takes the first behaviour of the field's class on that object. A bound call is
// { "target": <reference>, "call": "Class.operation", "args": ["..."] }.
//
// A file is taken whole or refused whole: the first fault (syntax, unknown key, component or
// field, wrong type, dangling reference) refuses it with one message naming the file, the object
// path and the field.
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
