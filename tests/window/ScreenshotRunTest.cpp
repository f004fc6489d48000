#include "GameProcess.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <stb_image.h>
#include <unistd.h>

namespace {

// The game itself, run as a player would with a screenshot: the window, the renderer, the UI
// and the overlay together; pixel for pixel, and with the world drawn at half the window's size
// and scaled up under the UI.
TEST(ScreenshotRun, TheStreetIsDrawnAndSavedWithItsFigures)
{
    struct Case {
        const char* arguments;
        int width, height;
    };
    const Case cases[] = {
        {"--size 640x360 --render-scale 1", 640, 360},
        {"--size 1280x720 --render-scale 0.5", 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string dir
            = ::testing::TempDir() + "longshot-shot-" + std::to_string(::getpid());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        const std::string png = dir + "/street.png";
        const std::string command = std::string(LONGSHOT_BINARY) + " --scene-file "
            + LONGSHOT_SCENES_DIR + "/street.json --frames 6 --stats --screenshot " + png
            + " --data-dir " + dir + " " + c.arguments;
        const auto [exitCode, out] = runCommand(command);
        ASSERT_EQ(exitCode, 0) << out;
        EXPECT_NE(out.find("stats: frames=6 median="), std::string::npos) << out;
        // The start-up line, said once the first frame is shown, names every phase.
        const size_t startup = out.find("startup: window ");
        ASSERT_NE(startup, std::string::npos) << out;
        const std::string line = out.substr(startup, out.find('\n', startup) - startup);
        for (const char* phase : {" ms, GL context ", " ms, shaders ", "first scene load ",
                 " ms (alongside), first frame ", " ms, to first frame "})
            EXPECT_NE(line.find(phase), std::string::npos) << phase << " in " << line;

        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(pixels, nullptr) << out;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // Sky above (blue over red), ground and street below, and more than a handful of
        // colours.
        auto at = [&](int x, int y) { return pixels + (static_cast<size_t>(y) * w + x) * 3; };
        const unsigned char* sky = at(w / 2, 5);
        EXPECT_GT(sky[2], sky[0]);
        // Beside the lane marking in the middle.
        const unsigned char* street = at(w / 2 + w / 32, h - 5);
        EXPECT_LT(street[2], 200);
        // The HUD panel in the top-left corner is darker than the sky beside it.
        const unsigned char* panel = at(w / 20, h / 12);
        EXPECT_LT(panel[0] + panel[1] + panel[2], sky[0] + sky[1] + sky[2] - 150);
        // Buildings, people and cars: many colours, not a flat picture.
        std::set<int> colours;
        for (int y = 0; y < h; y += 6)
            for (int x = 0; x < w; x += 6)
                colours.insert(
                    (at(x, y)[0] / 16) << 8 | (at(x, y)[1] / 16) << 4 | at(x, y)[2] / 16);
        EXPECT_GT(colours.size(), 20u);
        stbi_image_free(pixels);
        std::filesystem::remove_all(dir);
    }
}

// A picture that cannot be written is the run's failure, said once: a full disk shows only when
// the file is closed, a missing folder when it is opened.
TEST(ScreenshotRun, APictureThatCannotBeWrittenFailsTheRun)
{
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/full", "cannot write /dev/full: No space left on device"},
        {"/nonexistent-folder/x.png",
            "cannot write /nonexistent-folder/x.png: No such file or directory"},
    };
    const std::string dir
        = ::testing::TempDir() + "longshot-shot-fail-" + std::to_string(::getpid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::filesystem::remove_all(dir);
        const std::string command = std::string(LONGSHOT_BINARY) + " --scene-file "
            + LONGSHOT_SCENES_DIR + "/street.json --frames 2 --size 320x240 --screenshot " + c.path
            + " --data-dir " + dir;
        const auto [exitCode, out] = runCommand(command);
        EXPECT_EQ(exitCode, 1) << out;
        EXPECT_NE(out.find(std::string("longshot: screenshot not written: ") + c.reason + "\n"),
            std::string::npos)
            << out;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
