#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

// The advert request as an operation for a scene to bind to a button.
class AdsController : public Behaviour {
public:
    static constexpr const char* kClassName = "AdsController";
    static void reflect(ClassBuilder<AdsController>& c);

    void showAdNow();
};
