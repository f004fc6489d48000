/*
 * Derives the countdown, the button's state and the answer of close() from one difference, the
 * unscaled clock against shownAt, so they agree on when the wait ends.
 */
#include "services/HouseAdvert.h"

#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiButton.h"

#include <cmath>

void HouseAdvert::reflect(ClassBuilder<HouseAdvert>& c)
{
    c.op("close", &HouseAdvert::close);
}

double HouseAdvert::secondsLeft() const
{
    return kClosableAfter - (engine().time().unscaledTime() - shownAt);
}

bool HouseAdvert::closable() const
{
    return secondsLeft() <= 0.0;
}

void HouseAdvert::close()
{
    if (closable())
        object().destroy();
}

void HouseAdvert::onFrame()
{
    updateCloseButton();
}

void HouseAdvert::updateCloseButton()
{
    if (!closeButton)
        return;
    const double left = secondsLeft();
    closeButton->interactable = left <= 0.0;
    // Rounded up, so the face does not reach 0: 2.4 seconds left reads "3" and 0.2 reads "1".
    closeButton->label
        = left <= 0.0 ? kCloseLabel : std::to_string(static_cast<int>(std::ceil(left)));
}
