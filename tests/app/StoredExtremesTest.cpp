#include "StoredExtremes.h"
#include "GameProcess.h"

#include "core/SaveKeys.h"
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// Whatever the store holds, a won mission plays to its result with no undefined behaviour (the
// sanitizer build halts on the first report) and writes only values within their keys' ranges.
TEST(StoredExtremes, AMissionPlaysOverAnyStoredValue)
{
    for (size_t row = 0; row < std::size(kStoredExtremes); ++row) {
        const StoredExtreme& extreme = kStoredExtremes[row];
        SCOPED_TRACE(extreme.name);
        const std::string dir = ::testing::TempDir() + "longshot-extremes-"
            + std::to_string(::getpid()) + "-" + std::to_string(row);
        prepareStoreFolder(dir, extreme);
        const std::string file = KeyValueStore::fileIn(dir);

        const ProcessResult run
            = runGame("--headless --stage 0 --autoplay win --seed 1 --data-dir " + dir);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_NE(run.out.find("result: "), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("runtime error"), std::string::npos) << run.out;
        const KeyValueStore after(file);
        EXPECT_EQ(writtenOutOfRange(after, extreme), "");
        std::filesystem::remove_all(dir);
    }
}

} // namespace
