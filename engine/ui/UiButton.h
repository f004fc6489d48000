#pragma once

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
            .field("onClick", &UiButton::onClick);
    }

    bool interactable = true;
    ImageAsset picture;
    std::string label;
    // Keys that tap it on a desktop ("Escape" for the pause button).
    std::vector<std::string> keys;
    std::vector<BoundCall> onClick;

    // A tap: runs the bound calls if the button is on screen (active) and interactable.
    // Returns whether it did.
    bool click();
};
