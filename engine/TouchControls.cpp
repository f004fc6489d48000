/*
 * Accepts the scene, input and screen size and changes nothing.
 */
#include "engine/TouchControls.h"

void TouchControls::update(Scene&, const Input&, const glm::ivec2&) {}
