#pragma once

#include "engine/Behaviour.h"
#include "engine/ClassBuilder.h"
#include "engine/Ref.h"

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
