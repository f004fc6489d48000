/*
 * Looks up a behaviour class's fields and operations, and builds the rules that become its checks.
 * A rule works in two stages. Binding it, with the class and field at hand, asserts that the rule
 * fits and picks out the readers it needs; the function this returns then reads a behaviour and
 * gives the fault text, empty when the rule holds. when() and whenTagged() wrap another rule and
 * append their condition to its text.
 */
#include "engine/scene/BehaviourClass.h"

#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cassert>
#include <sstream>

BehaviourClass::BehaviourClass(std::string name, std::function<std::unique_ptr<Behaviour>()> create,
    std::function<std::unique_ptr<Behaviour>(const Behaviour&)> clone)
    : name_(std::move(name))
    , create_(std::move(create))
    , clone_(std::move(clone))
{ }

// Null for an unknown name, the first declared if a name occurs twice. The pointer lasts only
// until the next addField(), which may move the vector.
const BehaviourClass::Field* BehaviourClass::field(std::string_view name) const
{
    for (const Field& f : fields_)
        if (f.name == name)
            return &f;
    return nullptr;
}

const BehaviourClass::Operation* BehaviourClass::operation(OpId id) const
{
    // The binary search relies on addOperation() keeping the ids in order. lower_bound stops at
    // the first id not below the wanted one, so equality still has to be tested.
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
    // An operation added under an id already present goes in front of the older one, so both
    // lookups return the newer. Inserting may move the others: take pointers to operations only
    // once the class is complete.
    auto it = std::lower_bound(operations_.begin(), operations_.end(), op.id,
        [](const Operation& o, OpId wanted) { return o.id < wanted; });
    operations_.insert(it, std::move(op));
}

// ---- rules ----

namespace {

std::string show(double value)
{
    std::ostringstream s;
    // The default stream format keeps round numbers short: 1 gives "1", where std::to_string would
    // give "1.000000".
    s << value;
    return s.str();
}

std::string tooFew(const std::string& wanted, size_t has)
{
    return "must have at least " + wanted + ", has " + std::to_string(has);
}

// How to read the field `name` that a rule names besides its own.
std::function<double(const Behaviour&)> namedNumber(
    const BehaviourClass& cls, const std::string& name, [[maybe_unused]] BehaviourClass::Kind kind)
{
    const BehaviourClass::Field* f = cls.field(name);
    assert(f && f->kind == kind && !f->list
        && "a check names a field of the class that is declared before the check: a bool for "
           "when(), an int for notShorterThan()");
    // Returned as a copy, so a check keeps working when fields declared later move the Field
    // itself.
    return f->number;
}

} // namespace

FieldRule FieldRule::when(std::string flag) const
{
    // The lambda holds a copy of the rule, because the rule it was called on is often a temporary.
    return FieldRule(
        [rule = *this, flag](const BehaviourClass& cls, const BehaviourClass::Field& f) {
            auto read = namedNumber(cls, flag, BehaviourClass::Kind::Bool);
            return Fault([fault = rule.bindTo(cls, f), read, flag](const Behaviour& b) {
                // The wrapped rule is not evaluated at all while the flag is off.
                const std::string found = read(b) != 0 ? fault(b) : std::string();
                return found.empty() ? found : found + " (" + flag + " is set)";
            });
        });
}

FieldRule FieldRule::whenTagged(std::string tag) const
{
    return FieldRule(
        [rule = *this, tag](const BehaviourClass& cls, const BehaviourClass::Field& f) {
            return Fault([fault = rule.bindTo(cls, f), tag](const Behaviour& b) {
                const std::string found = b.object().compareTag(tag) ? fault(b) : std::string();
                return found.empty() ? found : found + " (the object is tagged \"" + tag + "\")";
            });
        });
}

FieldRule above(double bound)
{
    return FieldRule([bound](const BehaviourClass&, const BehaviourClass::Field& f) {
        assert(f.number && "above() bounds a single number");
        return FieldRule::Fault([bound, read = f.number](const Behaviour& b) {
            const double value = read(b);
            // Strict: above(0) refuses 0 with "must be above 0, is 0". A NaN fails too, as no
            // comparison with it is true.
            return value > bound ? std::string()
                                 : "must be above " + show(bound) + ", is " + show(value);
        });
    });
}

FieldRule atLeast(double bound)
{
    return FieldRule([bound](const BehaviourClass&, const BehaviourClass::Field& f) {
        assert((f.number || f.entries) && "atLeast() bounds a single number or a list's length");
        if (f.entries)
            return FieldRule::Fault([bound, count = f.entries](const Behaviour& b) {
                const size_t has = count(b);
                if (static_cast<double>(has) >= bound)
                    return std::string();
                // With atLeast(2) and one entry this gives "must have at least 2 entries, has 1".
                return tooFew(show(bound) + (bound == 1 ? " entry" : " entries"), has);
            });
        return FieldRule::Fault([bound, read = f.number](const Behaviour& b) {
            const double value = read(b);
            return value >= bound ? std::string()
                                  : "must be at least " + show(bound) + ", is " + show(value);
        });
    });
}

FieldRule notShorterThan(std::string countField)
{
    return FieldRule([countField](const BehaviourClass& cls, const BehaviourClass::Field& f) {
        assert(f.entries && "notShorterThan() bounds a list's length");
        auto wanted = namedNumber(cls, countField, BehaviourClass::Kind::Int);
        return FieldRule::Fault([countField, wanted, count = f.entries](const Behaviour& b) {
            // The count is read from each behaviour when the check runs. A count of 3 with two
            // entries is a fault; a count of zero or less accepts an empty list.
            const double needed = wanted(b);
            const size_t has = count(b);
            if (static_cast<double>(has) >= needed)
                return std::string();
            return tooFew("as many entries as " + countField + " (" + show(needed) + ")", has);
        });
    });
}

FieldRule required()
{
    return FieldRule([](const BehaviourClass&, const BehaviourClass::Field& f) {
        assert(f.isSet && "require() takes a single reference");
        return FieldRule::Fault([set = f.isSet](const Behaviour& b) {
            return set(b) ? std::string() : std::string("must be set");
        });
    });
}
