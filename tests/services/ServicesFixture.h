#pragma once

#include "TestWorld.h"

#include "core/LabelText.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/UiButton.h"
#include "services/ServiceFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// A data folder of the test's own, gone with it.
struct DataFolder {
    DataFolder()
    {
        static int made = 0;
        path = std::filesystem::temp_directory_path()
            / ("longshot-services-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::filesystem::create_directories(path);
    }
    ~DataFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::vector<std::string> lines(const std::string& file) const
    {
        std::vector<std::string> read;
        std::ifstream in(path / file);
        for (std::string line; std::getline(in, line);)
            read.push_back(line);
        return read;
    }

    std::filesystem::path path;
};

// An opener whose platform never manages to open a page.
class FailingUrlOpener : public UrlOpener {
protected:
    bool launch(const std::string&, std::string& error) override
    {
        error = "no browser";
        return false;
    }
};

// The shipped menu, started again and again as the game starts it, with a data folder and a
// recording opener; its buttons are clicked as a player would.
struct ShippedMenuStarts : ::testing::Test {
    ShippedMenuStarts()
    {
        ServiceFiles::of(*w.engine).dataFolder = data.path;
        auto recording = std::make_unique<RecordingUrlOpener>(w.log);
        opener = recording.get();
        UrlOpener::install(*w.engine, std::move(recording));
    }
    // One start of the menu, as after the splash.
    void start()
    {
        LabelText::onStart(*w.engine) = true;
        w.engine->loadScene(1);
        ASSERT_EQ(w.scene().index(), 1) << (w.log.lines().empty() ? "" : w.log.lines().back());
        w.frames(1);
    }
    SceneObject& at(const std::string& path)
    {
        SceneObject* o = w.scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool click(const std::string& path)
    {
        const bool clicked = at(path).getBehaviour<UiButton>()->click();
        w.frames(1);
        return clicked;
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    int stored(const char* key) const { return w.store.getInt(key, -1); }

    DataFolder data;
    TestWorld w {LONGSHOT_SCENES_DIR};
    RecordingUrlOpener* opener = nullptr;
};
