/*
 * Invokes a bound operation once its target and argument count are checked.
 */
#include "engine/scene/BoundCall.h"

#include "engine/scene/Behaviour.h"

bool BoundCall::run() const
{
    Behaviour* b = target.get();
    if (!b || !op || static_cast<int>(args.size()) != op->arity)
        return false;
    op->invoke(*b, args.data());
    return true;
}
