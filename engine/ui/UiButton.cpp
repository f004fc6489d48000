#include "engine/ui/UiButton.h"

#include "engine/Engine.h"

bool UiButton::click()
{
    if (!interactable || !isActiveAndEnabled())
        return false;
    // A copy: a bound call may load a scene or otherwise change this button's bindings.
    const std::vector<BoundCall> calls = onClick;
    for (const BoundCall& call : calls)
        call.run();
    return true;
}

bool UiButton::takesPressAt(double unscaledTime) const
{
    return unscaledTime >= shownAt_ + ignoreFor;
}

void UiButton::onEnabled()
{
    shownAt_ = engine().time().unscaledTime();
}
