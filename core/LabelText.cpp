/*
 * Serves the briefing texts from one table built in memory, and a per-engine flag kept in the
 * session state. The four list accessors go through catalogue(), so whichever is called first
 * builds all four lists. Callers pass a list and a stage to entry(), which does the bounds check;
 * indexing a list directly skips it.
 */
#include "core/LabelText.h"

#include "engine/Engine.h"

// The four lists are parallel: one index picks the texts of one mission. Index 4, for example,
// gives "Prisoneres", "Night", "Kill 10 prisoners" and the jailbreak description with its 30
// seconds. An entry added, removed or moved in one list must be matched in the other three, or
// later stages show another mission's text.
struct LabelText::Catalogue {
    std::vector<std::string> title {"First", "Assassin", "The", "Save", "Prisoneres", "Heart", "A",
        "Assasin", "Chip", "Bloody", "Stop", "Office", "Train", "Night", "Big", "Kill", "Inocent",
        "The", "Military", "Final"};
    std::vector<std::string> title2 {"Blood", "The Informer", "Drug Dealer", "The Hostage", "Night",
        "Shot", "Package", "The Sniper", "Destroy", "Drug Dealers", "Terrorist", "Attack", "Hijack",
        "Attack", "Hit", "The Boss", "Save", "Killers", "Weapons", "Destination"};
    std::vector<std::string> subTitle {"Find and Kill", "Dont Let Him Go", "Stop the Hidden killer",
        "Kill The gangster", "Kill 10 prisoners", "Eleminate the enemy by heart shoot",
        "Kill The Man with red hair", "You are on Hit List", "Its time to hit the chip",
        "Stop The drug Dealers car", "A shoping mall is on hit", "Head office on Attack",
        "City train is hijacked", "Going On Night Attack", "This time a big Attack",
        "The Boss of mafia", "Save the inocent people", "Killer Breaked the jail",
        "Millitary weapons in the train", "We Found the Master Mind"};
    // Adjacent literals join into one string and only a comma ends an entry. A comma lost between
    // two descriptions would still compile, merge them and shift each later one down a stage.
    std::vector<std::string> description {"He is Ex-Agent and now trying to sell sensitive "
                                          "information of agency. Find the target and kill him.",
        "A private Agency informer is trying to enter in the military information center. find the "
        "informer and kill him instantly. You are given special military NightVission Camera to "
        "find him.",
        "A drug dealer is going to meet a guy for cocain delivery in school kids. Make sure that "
        "could not meet the guy.",
        "A gangster is going to kill a lady hostage inside a malls top floor and police is trying "
        "to stop him, but it seems difficult for police because they can not access the top floor. "
        "Use the ThermoVission to find and Kill him.",
        "We found that some prisoners just broken the jail and escaping in night.You have 30 "
        "seconds and a NightVission to Kill minimum 10 of them to stop them from escaping.",
        "The mafia king who escaped in last prisoneres escape is going through helicopter. kill "
        "his security gaurd by heart shoot.",
        "A man is Delivering dangrous BOMB to terrorists this night. Kill him before he reach to "
        "the reciever",
        "Another agency's sniper shooter is going to shoot you. hurry up find him and kill.",
        "A man is trying to smugle a military sensitive chip. Your target is not to kill him but "
        "destroy the chip.",
        "shoot on car and kill all dealers. use your NightVission for clear shot",
        "Some terrorist sent an attacker with bomb in shoping mall. find and kill him before he "
        "enters in the mall",
        "Tonight our head office will be on attack by a helicopter.Be ready and Save the day",
        "This morning a city train is hijacked and police is unable to kill the hijackers. help "
        "the police.",
        "You are assigned on helicopter attack on enemies this night. Kill three enemies on the "
        "roof",
        "You were really good on enemies last night. Now you are assigned again for a bigger day "
        "attack",
        "The boss of big mafia is escaping from the city after our big attack. Its time to Finish "
        "him. kill him before he get his helicopter",
        "A terrorist is targeting people in the city you have a chance to stop him.",
        "Killers breaked the jail. but some inocent prisoners are not involved in this matter. "
        "Find Dirty fellows and stop them",
        "Some terrorist are going to get militry weapons from train stop and kill them.",
        "We found the master lady of all attacks. She is Partying go and shoot her before time "
        "pass. YOU HAVE ONE CHANCE."};
};

const LabelText::Catalogue& LabelText::catalogue()
{
    // Built at the first call and kept until the program exits, so the references handed out by
    // the accessors stay valid; const keeps callers from altering the shared texts.
    static const Catalogue filled;
    return filled;
}

const std::vector<std::string>& LabelText::Title()
{
    return catalogue().title;
}
const std::vector<std::string>& LabelText::Title2()
{
    return catalogue().title2;
}
const std::vector<std::string>& LabelText::SubTitle()
{
    return catalogue().subTitle;
}
const std::vector<std::string>& LabelText::Description()
{
    return catalogue().description;
}

// Returns a reference into the session state, so assigning through it changes the flag for later
// callers with the same engine.
bool& LabelText::onStart(Engine& engine)
{
    return engine.sessionState<SessionState>().onStart;
}

const std::string& LabelText::entry(const std::vector<std::string>& list, int stage)
{
    // Static because the function returns a reference: a local string would be gone by the time
    // the caller read it.
    static const std::string none;
    // The bound is the size of the list passed in, not kStageCount. With 20 entries, stage 19
    // gives the last one, while 20, 21 and -1 give the empty string.
    return stage >= 0 && static_cast<size_t>(stage) < list.size() ? list[static_cast<size_t>(stage)]
                                                                  : none;
}
