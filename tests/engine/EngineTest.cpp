#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Session state that says when it is freed.
struct Farewell {
    std::vector<std::string>* journal = nullptr;
    ~Farewell()
    {
        if (journal)
            journal->push_back("service freed");
    }
};

TEST(Engine, SessionServicesAreFreedAfterTheLastScene)
{
    // The disabled hooks of the last scene may still use the session's state.
    TestWorld w;
    w.probe(w.scene().createObject("p"));
    w.engine->sessionState<Farewell>().journal = &w.journal;
    w.loadText(R"({"objects": [{"name": "q", "components": [{"type": "Probe"}]}]})");
    ASSERT_EQ(w.engine->sessionState<Farewell>().journal, &w.journal) << "kept across a scene load";
    w.journal.clear();
    w.engine.reset();
    EXPECT_EQ(w.journal, (std::vector<std::string> {"q:disabled", "service freed"}));
}

} // namespace
