#pragma once

#include <optional>
#include <string>

class Input;
class Log;

// The player's key file, keys.txt in the game's config folder: `control = key, key` lines that
// change the keys of the controls of the key table (KeyBindings).
namespace KeyFile {

// $XDG_CONFIG_HOME/longshot/keys.txt, else ~/.config/longshot/keys.txt; none without either
// variable. The variables' values are passed in (null or empty when unset).
std::optional<std::string> path(const char* xdgConfigHome, const char* home);

// Reads the file at `file` into the input's bindings, each bad line logged with its line
// number. No file is no change: most players never write one.
void apply(const std::string& file, Input& input, Log& log);

// Both, from the environment: what the game does at start.
void applyFromEnvironment(Input& input, Log& log);

} // namespace KeyFile
