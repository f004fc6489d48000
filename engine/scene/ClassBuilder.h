#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Color.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/BehaviourClass.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/BoundCall.h"
#include "engine/scene/Ref.h"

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

template <class R>
struct RefTarget;
template <class U>
struct RefTarget<Ref<U>> {
    using type = U;
};

} // namespace detail

// Lists a behaviour class's scene-file fields and named operations; used only inside
// T::reflect. Field and operation names are the ones scene files and notifications use.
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
        cls_.addField(std::move(f));
        return *this;
    }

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
};
