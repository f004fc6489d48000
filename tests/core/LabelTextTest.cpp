/*
 * Checks the stage texts, which are shared lists indexed by stage number, and the onStart flag,
 * which is kept per engine. The flag tests write through the reference that onStart returns and
 * read it again after a scene load or beside a second engine. The text tests check the lists'
 * sizes, sample some stages and probe the bounds of entry().
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/LabelText.h"

#include <string>
#include <vector>

TEST(LabelText, OnStartIsSetAtFirstUseAndKeepsItsValueAcrossSceneLoads)
{
    TestWorld w;
    bool& flag = LabelText::onStart(*w.engine);
    EXPECT_TRUE(flag);
    flag = false;
    w.loadText(R"({"objects": []})");
    EXPECT_FALSE(LabelText::onStart(*w.engine)) << "the way back from a mission keeps it";
}

TEST(LabelText, EachEngineHasItsOwnOnStart)
{
    TestWorld first;
    LabelText::onStart(*first.engine) = false;
    // Created after the first engine's flag was cleared, so a flag shared by the whole process
    // would read false here.
    TestWorld second;
    EXPECT_TRUE(LabelText::onStart(*second.engine)) << "a new session starts as after the splash";
    EXPECT_FALSE(LabelText::onStart(*first.engine)) << "a second session leaves the first alone";
}

TEST(LabelText, EveryListHasOneEntryPerStage)
{
    // A stage number indexes all four lists alike, so a text added to or dropped from one list
    // alone would shift its later stages against the others.
    for (const std::vector<std::string>* list : {&LabelText::Title(), &LabelText::Title2(),
             &LabelText::SubTitle(), &LabelText::Description()}) {
        ASSERT_EQ(list->size(), static_cast<size_t>(LabelText::kStageCount));
        for (const std::string& entry : *list)
            EXPECT_FALSE(entry.empty());
    }
    EXPECT_EQ(LabelText::kStageCount, 20);
}

TEST(LabelText, BriefingTexts)
{
    struct Case {
        int stage;
        const char* title;
        const char* title2;
        const char* subtitle;
        const char* descriptionStart;
    };
    const Case cases[] = {
        {0, "First", "Blood", "Find and Kill", "He is Ex-Agent"},
        {2, "The", "Drug Dealer", "Stop the Hidden killer", "A drug dealer is going"},
        {11, "Office", "Attack", "Head office on Attack", "Tonight our head office"},
        {13, "Night", "Attack", "Going On Night Attack", "You are assigned on helicopter"},
        {17, "The", "Killers", "Killer Breaked the jail", "Killers breaked the jail."},
        {19, "Final", "Destination", "We Found the Master Mind", "We found the master lady"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        EXPECT_EQ(LabelText::Title()[c.stage], c.title);
        EXPECT_EQ(LabelText::Title2()[c.stage], c.title2);
        EXPECT_EQ(LabelText::SubTitle()[c.stage], c.subtitle);
        EXPECT_TRUE(LabelText::Description()[c.stage].starts_with(c.descriptionStart))
            << LabelText::Description()[c.stage];
    }
    EXPECT_TRUE(LabelText::Description()[19].ends_with("YOU HAVE ONE CHANCE."));
}

TEST(LabelText, EntryIsEmptyOutsideTheCatalogue)
{
    const std::vector<std::string>& titles = LabelText::Title();
    // Comparing addresses shows that a valid stage yields the list's own string, not a copy.
    for (int stage = 0; stage < LabelText::kStageCount; ++stage)
        EXPECT_EQ(&LabelText::entry(titles, stage), &titles[static_cast<size_t>(stage)]);
    for (int stage : {-1, 20, 21, 1000})
        EXPECT_EQ(LabelText::entry(titles, stage), "") << stage;
    // Stage 0 is a valid stage, but this list has no entries: the bound has to come from the list
    // passed in, not from kStageCount.
    EXPECT_EQ(LabelText::entry({}, 0), "");
}
