/*
 * Stands in for UI drawing: create always returns null and overwrites error with the reason.
 */
#include "engine/backends/GlUi.h"

std::unique_ptr<GlUi> GlUi::create(Log&, std::string& error)
{
    error = "no UI drawing in this build";
    return nullptr;
}
