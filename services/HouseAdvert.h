#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class UiButton;
class UiText;

// A house advert on screen: the root of the card's UI, which the house advert service builds.
// Its close button takes no tap until the card has been up for kClosableAfter seconds of real
// time (the game is paused under it), and counts them down on its face; a tap then, or its key,
// removes the card.
class HouseAdvert : public Behaviour {
public:
    static constexpr const char* kClassName = "HouseAdvert";
    static void reflect(ClassBuilder<HouseAdvert>& c);

    static constexpr double kClosableAfter = 3.0;
    static constexpr const char* kCloseLabel = "X";

    // Set by the service as it builds the card.
    Ref<UiButton> closeButton;
    // Real time (GameTime::unscaledTime) the card came up.
    double shownAt = 0.0;

    bool closable() const;
    // Bound to the close button.
    void close();
    // Shows the countdown, or the close mark once it has run out; the service calls it once as
    // it builds the card, the card every frame.
    void updateCloseButton();

protected:
    void onFrame() override;

private:
    double secondsLeft() const;
};
