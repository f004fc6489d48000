#include "core/PrisonerkillCounter.h"

std::unique_ptr<PrisonerkillCounter> PrisonerkillCounter::prisonerkillCounterShredInstance;

PrisonerkillCounter& PrisonerkillCounter::SharedInstance()
{
    if (!prisonerkillCounterShredInstance)
        prisonerkillCounterShredInstance = std::make_unique<PrisonerkillCounter>();
    return *prisonerkillCounterShredInstance;
}

void PrisonerkillCounter::kill()
{
    SharedInstance().count += 1;
}

int PrisonerkillCounter::killCount() const
{
    return SharedInstance().count;
}
