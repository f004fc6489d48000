#pragma once

#include "engine/scene/Behaviour.h"

#include <cstddef>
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
        // What checks read of the value, each only where it applies: a list's number of
        // entries, a single number's value, whether a single reference is set.
        std::function<size_t(const Behaviour&)> entries;
        std::function<double(const Behaviour&)> number;
        std::function<bool(const Behaviour&)> isSet;
    };

    // A condition a scene must meet for a behaviour of this class to work, declared next to
    // the fields in the class's reflect (ClassBuilder). The scene loader runs every check once
    // the file is built and its references resolved, before any behaviour starts, and refuses
    // the file at the first fault, naming `field`.
    struct Check {
        std::string field;
        // The fault, said of the field ("must have at least 1 entry, has 0"); empty when it
        // holds.
        std::function<std::string(const Behaviour&)> fault;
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

    const std::vector<Check>& checks() const { return checks_; }

    const Operation* operation(OpId id) const;
    const Operation* operation(std::string_view name) const;

    void addField(Field field) { fields_.push_back(std::move(field)); }
    void addOperation(Operation op);
    void addCheck(Check check) { checks_.push_back(std::move(check)); }

private:
    std::string name_;
    std::function<std::unique_ptr<Behaviour>()> create_;
    std::function<std::unique_ptr<Behaviour>(const Behaviour&)> clone_;
    std::vector<Field> fields_;
    std::vector<Operation> operations_;
    std::vector<Check> checks_;
};

// A rule over one field's value, turned into a Check when ClassBuilder::check attaches it to a
// field. Rules that name other fields of the class need those declared before the check.
class FieldRule {
public:
    using Fault = std::function<std::string(const Behaviour&)>;
    // Given the class and the field it is attached to, the check's fault function. Asserts
    // that the rule fits the field (a length rule on a list, a bound on a number).
    using Bind = std::function<Fault(const BehaviourClass&, const BehaviourClass::Field&)>;

    explicit FieldRule(Bind bind)
        : bind_(std::move(bind))
    { }

    Fault bindTo(const BehaviourClass& cls, const BehaviourClass::Field& field) const
    {
        return bind_(cls, field);
    }

    // The same rule, held only while the bool field `flag` is set.
    FieldRule when(std::string flag) const;
    // The same rule, held only on an object tagged `tag` when the scene is loaded.
    FieldRule whenTagged(std::string tag) const;

private:
    Bind bind_;
};

// A number above `bound`.
FieldRule above(double bound);
// A number of at least `bound`, or a list of at least `bound` entries.
FieldRule atLeast(double bound);
// A list with at least as many entries as the int field `countField` says.
FieldRule notShorterThan(std::string countField);
// A single reference that names something (ClassBuilder::require).
FieldRule required();
