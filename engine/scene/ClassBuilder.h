#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Color.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/BehaviourClass.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/BoundCall.h"
#include "engine/scene/Ref.h"

#include <cassert>
#include <concepts>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <type_traits>
#include <vector>

class Behaviour;
class SceneObject;

namespace detail {

template <class M>
struct FieldTraits;

#define LONGSHOT_VALUE_FIELD(Type, KindName)                                                       \
    template <>                                                                                    \
    struct FieldTraits<Type> {                                                                     \
        static constexpr BehaviourClass::Kind kind = BehaviourClass::Kind::KindName;               \
    };
LONGSHOT_VALUE_FIELD(bool, Bool)
LONGSHOT_VALUE_FIELD(int, Int)
LONGSHOT_VALUE_FIELD(float, Float)
LONGSHOT_VALUE_FIELD(std::string, String)
LONGSHOT_VALUE_FIELD(glm::vec2, Vec2)
LONGSHOT_VALUE_FIELD(glm::vec3, Vec3)
LONGSHOT_VALUE_FIELD(Color, Color)
LONGSHOT_VALUE_FIELD(ImageAsset, Image)
LONGSHOT_VALUE_FIELD(SoundClip, Sound)
LONGSHOT_VALUE_FIELD(Ref<SceneObject>, Object)
LONGSHOT_VALUE_FIELD(BoundCall, Call)
#undef LONGSHOT_VALUE_FIELD

template <class U>
struct FieldTraits<Ref<U>> {
    static_assert(
        std::is_base_of_v<Behaviour, U>, "a Ref field names a SceneObject or a behaviour class");
    static constexpr BehaviourClass::Kind kind = BehaviourClass::Kind::Behaviour;
};

template <class M>
struct ListTraits {
    static constexpr bool list = false;
    using Element = M;
};
template <class E>
struct ListTraits<std::vector<E>> {
    static constexpr bool list = true;
    using Element = E;
};

template <class M>
struct IsRef : std::false_type { };
template <class U>
struct IsRef<Ref<U>> : std::true_type { };

template <class R>
struct RefTarget;
template <class U>
struct RefTarget<Ref<U>> {
    using type = U;
};

} // namespace detail

// Lists a behaviour class's scene-file fields, named operations and the checks a loaded scene
// must pass for it (BehaviourClass::Check; SceneLoader.h says when they run); used only inside
// T::reflect. Field and operation names are the ones scene files and notifications use.
//
// A check sits next to the field it concerns, or names a field declared before it (one that a
// base class's reflect part listed):
//     c.field("speed", &T::speed).check(above(0.0f))
//         .field("target", &T::target).require()
//         .field("route", &T::route).check(atLeast(1).when("isWalking"));
//     c.check("looks", atLeast(1).whenTagged("people"));
//     c.check("points", notShorterThan("count"));
// and for the odd case a function of the behaviour that returns the fault, empty when none:
//     c.check("motor", [](const T& t) -> std::string { return t.ok() ? "" : "needs ..."; });
// Checks read the behaviour's own fields and object only, never the rest of the scene: a
// template has to pass them on its own.
template <class T>
class ClassBuilder {
public:
    ClassBuilder(BehaviourRegistry& registry, BehaviourClass& cls)
        : registry_(registry)
        , cls_(cls)
    { }

    template <class M>
    ClassBuilder& field(const char* name, M T::*member)
    {
        using Element = typename detail::ListTraits<M>::Element;
        BehaviourClass::Field f;
        f.name = name;
        f.kind = detail::FieldTraits<Element>::kind;
        f.list = detail::ListTraits<M>::list;
        f.address = [member](Behaviour& b) -> void* { return &(static_cast<T&>(b).*member); };
        if constexpr (detail::FieldTraits<Element>::kind == BehaviourClass::Kind::Behaviour)
            describeBehaviourRef<M, typename detail::RefTarget<Element>::type>(f, member);
        describeForChecks(f, member);
        cls_.addField(std::move(f));
        lastField_ = name;
        return *this;
    }

    // A rule on the field declared last, or on the field `name`.
    ClassBuilder& check(const FieldRule& rule) { return check(lastField(), rule); }
    ClassBuilder& check(const char* name, const FieldRule& rule)
    {
        const BehaviourClass::Field* f = cls_.field(name);
        assert(f && "a check names a field declared before it");
        cls_.addCheck({name, rule.bindTo(cls_, *f)});
        return *this;
    }
    // The odd case: `fault` returns what is wrong with the behaviour, empty when nothing is;
    // the message names the field declared last, or `name`.
    template <class Fn>
    requires std::is_invocable_r_v<std::string, const Fn&, const T&> ClassBuilder& check(Fn fault)
    {
        return check(lastField(), std::move(fault));
    }
    template <class Fn>
    requires std::is_invocable_r_v<std::string, const Fn&, const T&> ClassBuilder& check(
        const char* name, Fn fault)
    {
        cls_.addCheck({name, [fault = std::move(fault)](const Behaviour& b) -> std::string {
                           return fault(static_cast<const T&>(b));
                       }});
        return *this;
    }
    // The single reference declared last, or the field `name`, must name something.
    ClassBuilder& require() { return check(required()); }
    ClassBuilder& require(const char* name) { return check(name, required()); }

    ClassBuilder& op(const char* name, void (T::*fn)())
    {
        return addOp(
            name, 0, [fn](Behaviour& b, const std::string*) { (static_cast<T&>(b).*fn)(); });
    }
    ClassBuilder& op(const char* name, void (T::*fn)(const std::string&))
    {
        return addOp(name, 1,
            [fn](Behaviour& b, const std::string* args) { (static_cast<T&>(b).*fn)(args[0]); });
    }
    ClassBuilder& op(const char* name, void (T::*fn)(const std::string&, const std::string&))
    {
        return addOp(name, 2, [fn](Behaviour& b, const std::string* args) {
            (static_cast<T&>(b).*fn)(args[0], args[1]);
        });
    }

private:
    const char* lastField() const
    {
        assert(lastField_ && "check() and require() without a name follow a field()");
        return lastField_;
    }

    template <class M>
    static void describeForChecks(BehaviourClass::Field& f, M T::*member)
    {
        if constexpr (detail::ListTraits<M>::list)
            f.entries = [member](const Behaviour& b) {
                return (static_cast<const T&>(b).*member).size();
            };
        else if constexpr (std::is_arithmetic_v<M>)
            f.number = [member](const Behaviour& b) {
                return static_cast<double>(static_cast<const T&>(b).*member);
            };
        else if constexpr (detail::IsRef<M>::value)
            f.isSet = [member](const Behaviour& b) {
                return static_cast<bool>(static_cast<const T&>(b).*member);
            };
    }

    template <class M, class U>
    static void describeBehaviourRef(BehaviourClass::Field& f, M T::*member)
    {
        f.refClassName = U::kClassName;
        f.accepts = [](const Behaviour& b) { return dynamic_cast<const U*>(&b) != nullptr; };
        f.store = [member](Behaviour& owner, Behaviour* target) {
            U* typed = dynamic_cast<U*>(target);
            if constexpr (detail::ListTraits<M>::list)
                (static_cast<T&>(owner).*member).push_back(Ref<U>(typed));
            else
                static_cast<T&>(owner).*member = Ref<U>(typed);
        };
        f.remap = [member](Behaviour& owner, const std::function<Behaviour*(Behaviour*)>& remap) {
            auto rewrite = [&](Ref<U>& ref) {
                if (U* old = ref.get())
                    ref = Ref<U>(dynamic_cast<U*>(remap(old)));
            };
            if constexpr (detail::ListTraits<M>::list) {
                for (Ref<U>& ref : static_cast<T&>(owner).*member)
                    rewrite(ref);
            } else {
                rewrite(static_cast<T&>(owner).*member);
            }
        };
    }

    template <class Fn>
    ClassBuilder& addOp(const char* name, int arity, Fn invoke)
    {
        cls_.addOperation({name, registry_.internOp(name), arity, std::move(invoke)});
        return *this;
    }

    BehaviourRegistry& registry_;
    BehaviourClass& cls_;
    const char* lastField_ = nullptr;
};
