/*
 * Answers any name with the same 1x1 picture, and knows none.
 */
#include "engine/Pictures.h"

Picture Pictures::make(const std::string&)
{
    return {1, 1, {255, 255, 255, 255}};
}

bool Pictures::known(const std::string&) { return false; }
