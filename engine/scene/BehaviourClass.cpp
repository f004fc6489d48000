#include "engine/scene/BehaviourClass.h"

#include <algorithm>

BehaviourClass::BehaviourClass(std::string name, std::function<std::unique_ptr<Behaviour>()> create,
    std::function<std::unique_ptr<Behaviour>(const Behaviour&)> clone)
    : name_(std::move(name))
    , create_(std::move(create))
    , clone_(std::move(clone))
{ }

const BehaviourClass::Field* BehaviourClass::field(std::string_view name) const
{
    for (const Field& f : fields_)
        if (f.name == name)
            return &f;
    return nullptr;
}

const BehaviourClass::Operation* BehaviourClass::operation(OpId id) const
{
    auto it = std::lower_bound(operations_.begin(), operations_.end(), id,
        [](const Operation& op, OpId wanted) { return op.id < wanted; });
    return it != operations_.end() && it->id == id ? &*it : nullptr;
}

const BehaviourClass::Operation* BehaviourClass::operation(std::string_view name) const
{
    for (const Operation& op : operations_)
        if (op.name == name)
            return &op;
    return nullptr;
}

void BehaviourClass::addOperation(Operation op)
{
    auto it = std::lower_bound(operations_.begin(), operations_.end(), op.id,
        [](const Operation& o, OpId wanted) { return o.id < wanted; });
    operations_.insert(it, std::move(op));
}
