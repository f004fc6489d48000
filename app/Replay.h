#pragma once

#include "engine/core/GameTime.h"
#include "engine/core/Random.h"
#include "engine/input/InputEvent.h"
#include "engine/store/KeyValueStore.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A run of one stage as it was fed: the seed, the stage, the random source's and the clocks'
// state where the stage was entered from another scene (the splash and the menu ran first), the
// save store
// as it began (the rifle, the upgrades, the sensitivities and whatever else stored changes the run)
// and, frame by frame, the frame's length, the screen's size and the front end's input calls before
// it. The same feed into a fresh engine plays the same run, to the same result and state hash.
//
// Kept as text, one line each:
//   longshot-replay 1
//   seed 3
//   stage 0
//   random 5489 ...                     (optional: the source's state, in place of the seed's)
//   clock 1.5 1.5 1.5 0.016666668 0.006666667 1 0.02 0 60
//                                       (optional: GameTime::State's fields in order, else 0)
//   int coins 100                       (the store, one key a line)
//   float lookSensitivity 1.5
//   0 seconds 0.016666668               (frame 0 is this long, and so are those after it
//   0 screen 1280 720                    until a line gives another length or size)
//   12 finger-down 20000 640 360        (frame 12's input calls, in the order made)
//   end 215                             (the count of frames: a file without it was cut short)
// Numbers are written in the fewest digits that read back to the same bits.
struct Replay {
    static constexpr int kVersion = 1;
    static constexpr std::string_view kMagic = "longshot-replay";

    struct Frame {
        float seconds = 0.0f;
        glm::ivec2 screen {0};
        std::vector<InputEvent> events;
    };

    uint64_t seed = 1;
    int stage = 0;
    // Random::state() as the stage began; empty for a source fresh from the seed.
    std::string random;
    std::optional<GameTime::State> clock;
    KeyValueStore::Batch store;
    std::vector<Frame> frames;

    std::string text() const;
    // Sets the random source and the clocks as they stood when the run began: as the engine
    // made them (`seed`), else as recorded.
    void startAsRecorded(Random& random, GameTime& time) const;
    // False with `error` naming the file and the reason.
    bool write(const std::string& path, std::string& error) const;
    // Null with `error` as "<name>:<line>: <reason>" for a file of another format version, a
    // line that is not one of the above, a stage the game does not have, or one cut short.
    static std::optional<Replay> parse(
        std::string_view text, const std::string& name, std::string& error);
    static std::optional<Replay> read(const std::string& path, std::string& error);

    // Where the game keeps the last run of `stage` in the data folder.
    static std::string keptFile(const std::string& dataDir, int stage);
};
