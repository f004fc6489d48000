#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The game's sounds, synthesized in code: mono float samples at AudioMixer::kSampleRate, the
// same samples for a name on every run. A clip is made on first use and then shared by every
// mixer, so a sound nobody plays costs nothing. The looping clips (the ambiences, the menu
// music, the helicopter) end where they begin, so they can repeat without a seam.
class ClipLibrary {
public:
    using Samples = std::vector<float>;

    // The library of the process; safe to use from any thread.
    static ClipLibrary& shared();
    // Every name the library makes, in a fixed order.
    static const std::vector<std::string>& names();
    static bool knows(std::string_view name);
    // A fresh copy of the clip, or empty samples for an unknown name.
    static Samples make(std::string_view name);

    // The shared clip, or null for an empty or unknown name.
    std::shared_ptr<const Samples> find(std::string_view name);

private:
    ClipLibrary() = default;

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Samples>, std::less<>> made_;
};
