#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The text of a scene or template file, read and parsed within bounds that keep a careless or
// hostile file from taking the memory or the stack: only a regular file is read (a device, a
// folder or a FIFO is refused without waiting on it), of at most kMaxBytes, and its values nest
// at most kMaxDepth deep. A refusal is one line in the game's words, without the file's name
// (the caller has it): "syntax error at line 4, column 17 near ','".
namespace SceneText {

// Far above anything shipped: the largest scene file is about 120 KB, its values nest 18 deep.
inline constexpr long kMaxBytes = 4L << 20;
inline constexpr int kMaxDepth = 64;

// The whole file; false with the reason when it is refused.
bool read(const std::string& path, std::string& text, std::string& problem);
// JSON with `//` and `/* */` comments; false with the reason when it is refused.
bool parse(const std::string& text, nlohmann::json& doc, std::string& problem);

} // namespace SceneText
