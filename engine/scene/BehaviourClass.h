#pragma once

#include "engine/scene/Behaviour.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SceneObject;

// Interned operation name: one number per distinct name across all classes, so delivery by
// name costs one lookup when a name is first seen, not one per call.
using OpId = uint32_t;
inline constexpr OpId kNoOp = 0;

// What the engine knows about one behaviour class: its name, how to make and copy one, the
// fields a scene file may set, and the operations that notifications, buttons and delayed calls
// may run by name. Built once at start-up by ClassBuilder; read-only afterwards.
class BehaviourClass {
public:
    // Call: a BoundCall, an operation of some behaviour in the scene with its arguments.
    enum class Kind {
        Bool,
        Int,
        Float,
        String,
        Vec2,
        Vec3,
        Color,
        Image,
        Sound,
        Object,
        Behaviour,
        Call
    };

    struct Field {
        std::string name;
        Kind kind = Kind::Int;
        bool list = false;
        // Address of the member inside a behaviour of this class (the vector itself for lists).
        std::function<void*(Behaviour&)> address;
        // Behaviour references only: the class the reference asks for, whether a behaviour is
        // of it, how to store one (appended for lists), and how to rewrite every stored one.
        std::string refClassName;
        std::function<bool(const Behaviour&)> accepts;
        std::function<void(Behaviour& owner, Behaviour* target)> store;
        std::function<void(Behaviour& owner, const std::function<Behaviour*(Behaviour*)>& remap)>
            remap;
    };

    // An operation takes no argument or one or two strings (button bindings pass them).
    struct Operation {
        std::string name;
        OpId id = kNoOp;
        int arity = 0;
        std::function<void(Behaviour&, const std::string* args)> invoke;
    };

    BehaviourClass(std::string name, std::function<std::unique_ptr<Behaviour>()> create,
        std::function<std::unique_ptr<Behaviour>(const Behaviour&)> clone);

    const std::string& name() const { return name_; }
    std::unique_ptr<Behaviour> create() const { return create_(); }
    std::unique_ptr<Behaviour> clone(const Behaviour& original) const { return clone_(original); }

    const std::vector<Field>& fields() const { return fields_; }
    const Field* field(std::string_view name) const;

    const Operation* operation(OpId id) const;
    const Operation* operation(std::string_view name) const;

    void addField(Field field) { fields_.push_back(std::move(field)); }
    void addOperation(Operation op);

private:
    std::string name_;
    std::function<std::unique_ptr<Behaviour>()> create_;
    std::function<std::unique_ptr<Behaviour>(const Behaviour&)> clone_;
    std::vector<Field> fields_;
    std::vector<Operation> operations_;
};
