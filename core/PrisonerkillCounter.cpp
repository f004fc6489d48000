/*
 * Keeps the tally in the engine's session state, so callers sharing an engine share one count.
 */
#include "core/PrisonerkillCounter.h"

#include "engine/Engine.h"

PrisonerkillCounter& PrisonerkillCounter::SharedInstance(Engine& engine)
{
    return engine.sessionState<PrisonerkillCounter>();
}

void PrisonerkillCounter::kill()
{
    count += 1;
}

int PrisonerkillCounter::killCount() const
{
    return count;
}
