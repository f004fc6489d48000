#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The game's sounds, synthesized in code: mono float samples at AudioMixer::kSampleRate, the
// same samples for a name on every run. A library makes each clip once: the engine has a scene's
// clips made while the scene loads (prepare), so that no frame waits for one; a clip no scene
// names is made at its first use. The looping clips (the ambiences, the menu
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
    // Makes those of the clips named that are not made yet, side by side on threads of their
    // own, and returns when all are. Empty and unknown names are passed over.
    void prepare(const std::vector<std::string>& names);
    bool made(std::string_view name) const { return made_.contains(name); }

private:
    std::map<std::string, std::shared_ptr<const Samples>, std::less<>> made_;
};
