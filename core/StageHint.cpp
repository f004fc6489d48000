/*
 * Adds up game time and derives the label's text and alpha from it each frame, scaling the alpha
 * saved at the start.
 */
#include "core/StageHint.h"

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiText.h"

#include <algorithm>

float StageHint::opacityAt(float elapsed) const
{
    // With Seconds 6 and FadeSeconds 1.5, 3 s gives 2, clamped to 1; 5.25 s gives 0.5; 6 s gives
    // 0.
    return std::clamp((Seconds - elapsed) / FadeSeconds, 0.0f, 1.0f);
}

const std::string& StageHint::line() const
{
    return Text == kControlsHint && engine().input().padLastUsed() ? PadText : Text;
}

void StageHint::onStarted()
{
    elapsed_ = 0.0f;
    if (const UiText* label = object().getBehaviour<UiText>())
        opacity_ = label->color.a;
}

void StageHint::onFrame()
{
    elapsed_ += engine().time().deltaTime();
    UiText* label = object().getBehaviour<UiText>();
    if (!label)
        return;
    const float shown = opacityAt(elapsed_);
    label->text = shown > 0.0f ? line() : std::string();
    label->color.a = opacity_ * shown;
}
