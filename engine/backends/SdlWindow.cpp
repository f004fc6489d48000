/*
 * No window is ever opened, whatever the settings: callers get null and a reason in error.
 */
#include "engine/Window.h"

std::unique_ptr<Window> Window::open(const Settings&, Log&, std::string& error)
{
    error = "no window in this build";
    return nullptr;
}
