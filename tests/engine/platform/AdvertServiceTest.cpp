/*
 * Checks who owns an installed advert service and when it is destroyed: a stub sets a caller's
 * bool from its destructor, which shows the moment an engine lets go of it.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "engine/platform/AdvertService.h"

#include <memory>
#include <string>

namespace {

// Says when it is gone.
class GoneFlag : public AdvertService {
public:
    explicit GoneFlag(bool& gone)
        : gone_(gone)
    { }
    ~GoneFlag() override { gone_ = true; }
    void initialise(const std::string&, bool) override { }
    bool ready() override { return true; }
    void show(Screen) override { }

private:
    bool& gone_;
};

// Each engine has a service of its own, which a later install replaces and the engine takes
// with it.
TEST(AdvertService, BelongsToOneEngineUntilReplacedOrTheEngineGoes)
{
    // Declared before the engines, so that they outlive the services, which write to them through
    // a reference when destroyed.
    bool firstGone = false;
    bool secondGone = false;
    TestWorld one;
    TestWorld other;
    EXPECT_EQ(AdvertService::of(*one.engine), nullptr);

    auto first = std::make_unique<GoneFlag>(firstGone);
    // Taken before the move, which leaves `first` null; from then on it is just an address to
    // compare.
    AdvertService* installed = first.get();
    AdvertService::install(*one.engine, std::move(first));
    EXPECT_EQ(AdvertService::of(*one.engine), installed);
    EXPECT_EQ(AdvertService::of(*other.engine), nullptr);
    one.engine->loadSceneText(R"({"name": "next", "objects": []})", "next.json", -1, nullptr);
    EXPECT_EQ(AdvertService::of(*one.engine), installed) << "kept across scene loads";

    AdvertService::install(*one.engine, std::make_unique<GoneFlag>(secondGone));
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    one.engine.reset();
    EXPECT_TRUE(secondGone);
}

} // namespace
