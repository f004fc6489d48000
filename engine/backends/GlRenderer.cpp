/*
 * Satisfies the renderer factory without a backend: creation always yields null, with the reason
 * in error.
 */
#include "engine/Renderer.h"

std::unique_ptr<Renderer> Renderer::create(Log&, std::string& error)
{
    error = "no renderer in this build";
    return nullptr;
}
