#pragma once

#include "engine/input/KeyBindings.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/BoundCall.h"
#include "engine/scene/ClassBuilder.h"

#include <string>
#include <vector>

// A UI button: a tap runs the calls bound to it in the scene file, in order.
class UiButton : public Behaviour {
public:
    static constexpr const char* kClassName = "UiButton";
    static void reflect(ClassBuilder<UiButton>& c)
    {
        c.field("interactable", &UiButton::interactable)
            .field("picture", &UiButton::picture)
            .field("label", &UiButton::label)
            .field("keys", &UiButton::keys)
            .field("binding", &UiButton::binding)
            .check(namesAControl<UiButton>)
            .field("ignoreFor", &UiButton::ignoreFor)
            .check(atLeast(0.0))
            .field("onClick", &UiButton::onClick);
    }

    bool interactable = true;
    ImageAsset picture;
    std::string label;
    // Keys that tap it on a desktop ("Escape" for the pause button), while a finger could: not
    // while a panel covers it.
    std::vector<std::string> keys;
    // A control of the key table ("pause") whose keys and pad button tap it too, as `keys` do.
    std::string binding;
    // Seconds of real time after it comes on screen during which a finger going down on it is
    // not a press: a screen that opens under a finger busy with something else (aiming) is
    // not skipped unseen. Real time, since such a screen may open in a pause or slow motion.
    float ignoreFor = 0.0f;
    std::vector<BoundCall> onClick;

    // A tap: runs the bound calls if the button is on screen (active) and interactable.
    // Returns whether it did.
    bool click();
    // Whether a pointer going down on it at real time `unscaledTime` (GameTime) may press it.
    bool takesPressAt(double unscaledTime) const;

protected:
    void onEnabled() override;

private:
    // Real time it last came on screen.
    double shownAt_ = 0.0;
};
