/*
 * Finds the player's key file from the environment and lays its lines over the input's present
 * bindings. A missing file changes nothing, and problems go to the log without stopping the game.
 */
#include "app/KeyFile.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/KeyBindings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace KeyFile {

std::optional<std::string> path(const char* xdgConfigHome, const char* home)
{
    std::string folder;
    if (xdgConfigHome && *xdgConfigHome)
        folder = xdgConfigHome;
    else if (home && *home)
        (folder = home) += "/.config";
    else
        return std::nullopt;
    folder += "/longshot/keys.txt";
    return folder;
}

void apply(const std::string& file, Input& input, Log& log)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened or read ends here. An empty one does not: copying no
    // characters marks `text` as failed, not `in`.
    if (!in) {
        std::string message = "cannot read ";
        message += file;
        message += "; the default keys are kept";
        log.write(message);
        return;
    }
    // Lines are read into a copy, which is set back even when some of them had problems.
    KeyBindings bindings = input.bindings();
    for (const std::string& problem : bindings.read(text.str(), file))
        log.write(problem);
    input.setBindings(std::move(bindings));
}

void applyFromEnvironment(Input& input, Log& log)
{
    if (const std::optional<std::string> file
        = path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")))
        apply(*file, input, log);
}

} // namespace KeyFile
