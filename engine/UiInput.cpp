/*
 * Takes the same per-frame arguments as TouchControls, without using them.
 */
#include "engine/UiInput.h"

void UiInput::update(Scene&, const Input&, const glm::ivec2&) {}
