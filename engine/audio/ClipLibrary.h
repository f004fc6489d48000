#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's sounds, synthesized in code: mono float samples at AudioMixer::kSampleRate, the
// same samples for a name on every run. A clip is made on its first use by the library's mixer,
// so a sound nobody plays costs nothing. The looping clips (the ambiences, the menu
// music, the helicopter) end where they begin, so they can repeat without a seam.
class ClipLibrary {
public:
    using Samples = std::vector<float>;
    // What a clip is to the mix: the mixer sets its level by kind (AudioMixer::levelOf).
    enum class Kind { Shot, Impact, Voice, Handling, Interface, Ambience, Music };

    // Every name the library makes, in a fixed order.
    static const std::vector<std::string>& names();
    static bool knows(std::string_view name);
    // A fresh copy of the clip, or empty samples for an unknown name.
    static Samples make(std::string_view name);
    // Every name the library makes has one; empty for an unknown name.
    static std::optional<Kind> kindOf(std::string_view name);

    // The clip made once by this library, or null for an empty or unknown name.
    std::shared_ptr<const Samples> find(std::string_view name);

private:
    std::map<std::string, std::shared_ptr<const Samples>, std::less<>> made_;
};
