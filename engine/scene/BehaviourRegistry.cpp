/*
 * Owns the behaviour classes in classes_, points to them from the name and type tables, and
 * numbers operation names as they are interned.
 */
#include "engine/scene/BehaviourRegistry.h"

const BehaviourClass* BehaviourRegistry::find(std::string_view name) const
{
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

OpId BehaviourRegistry::opId(std::string_view name) const
{
    auto it = opIds_.find(std::string(name));
    return it == opIds_.end() ? kNoOp : it->second;
}

OpId BehaviourRegistry::internOp(std::string_view name)
{
    // The size is read before the insert, so ids start at 1 and never equal kNoOp; a known name
    // keeps its id.
    auto [it, added] = opIds_.try_emplace(std::string(name), static_cast<OpId>(opIds_.size() + 1));
    return it->second;
}

BehaviourClass& BehaviourRegistry::addClass(
    std::type_index type, std::unique_ptr<BehaviourClass> cls)
{
    assert(!byName_.count(cls->name()) && "two behaviour classes registered under one name");
    BehaviourClass* raw = cls.get();
    classes_.push_back(std::move(cls));
    byName_[raw->name()] = raw;
    byType_[type] = raw;
    return *raw;
}
