#pragma once

#include "engine/scene/BehaviourClass.h"

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

template <class T>
class ClassBuilder;

// Every behaviour class the game knows, by name (scene files) and by C++ type (code), and the
// table of operation names. Filled once at start-up by the register functions of each module;
// the engine only reads it afterwards.
class BehaviourRegistry {
public:
    // T must be default- and copy-constructible and have
    //     static constexpr const char* kClassName = "...";   (the name scene files use)
    //     static void reflect(ClassBuilder<T>&);             (its fields and operations)
    template <class T>
    BehaviourClass& add();

    const BehaviourClass* find(std::string_view name) const;

    template <class T>
    const BehaviourClass& classOf() const
    {
        auto it = byType_.find(std::type_index(typeid(T)));
        assert(it != byType_.end()
            && "behaviour class not registered: call its module's register function");
        return *it->second;
    }

    // The id of an operation name, kNoOp when no class has an operation of that name.
    OpId opId(std::string_view name) const;
    OpId internOp(std::string_view name);

private:
    BehaviourClass& addClass(std::type_index type, std::unique_ptr<BehaviourClass> cls);

    std::vector<std::unique_ptr<BehaviourClass>> classes_;
    std::unordered_map<std::string, BehaviourClass*> byName_;
    std::unordered_map<std::type_index, BehaviourClass*> byType_;
    std::unordered_map<std::string, OpId> opIds_;
};

#include "engine/scene/ClassBuilder.h"

template <class T>
BehaviourClass& BehaviourRegistry::add()
{
    auto cls = std::make_unique<BehaviourClass>(
        T::kClassName, [] { return std::unique_ptr<Behaviour>(new T()); },
        [](const Behaviour& original) {
            return std::unique_ptr<Behaviour>(new T(static_cast<const T&>(original)));
        });
    BehaviourClass& added = addClass(std::type_index(typeid(T)), std::move(cls));
    ClassBuilder<T> builder(*this, added);
    T::reflect(builder);
    return added;
}
