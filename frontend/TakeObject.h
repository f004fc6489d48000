#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

// The briefcase hand-over: when "takeNow" is heard, one object appears and another goes, so
// the object looks taken.
class TakeObject : public Behaviour {
public:
    static constexpr const char* kClassName = "TakeObject";
    static void reflect(ClassBuilder<TakeObject>& c);

    Ref<SceneObject> ObjectToShow;
    Ref<SceneObject> ObjectToHide;

    void takeNow();

protected:
    void onStarted() override;
};
