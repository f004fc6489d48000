/*
 * Checks the key-value store on real SQLite files: reads and writes, batches, writes made later,
 * and what remains after a kill, damage or a refused write. Many tests write through one store in
 * an inner block, let it close, and read through a second one, so the values compared come from
 * the disk. Failures are brought about from outside the store, with triggers, locks, permissions
 * or bytes written over the file. The kill tests run the writer in a child and hold what survives
 * against the writes it reported. The log counts as part of the behaviour: quiet paths must add no
 * line, and failures a fixed number.
 */
#include "engine/store/KeyValueStore.h"

#include "KillTrial.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for reading and writing keeps the bytes already there, so a write at an offset replaces
// only its own range. That mode fails on a missing file, and the second open, for writing alone,
// then creates it.
void writeBytes(const std::string& path, const std::string& bytes, std::streamoff at = 0)
{
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out.is_open())
        out.open(path, std::ios::binary | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The search from position 0 matches the prefix only at the start of a name. Full paths come back
// in whatever order the folder lists them, so a caller that needs an order must sort.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

// Appended rather than "k" + std::to_string(i): GCC 12 reports a false -Wrestrict on that at -O3.
std::string numberedKey(int i)
{
    std::string key = "k";
    key += std::to_string(i);
    return key;
}

bool anyLineHas(const Log& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Gives each test its own temporary folder and log, so no store file or logged line passes from
// one test to the next.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X letters in place, which is why the pattern is
        // a string that can be changed.
        std::string pattern = ::testing::TempDir() + "/kvstore-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        log_.setEcho(false);
    }

    void TearDown() override
    {
        // Permissions are given back first, because a folder without the write bit would refuse to
        // have its entries removed. The walk covers what lies under the folder but not the folder
        // itself, so a test that locks the folder has to unlock it again.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    std::string file() const { return KeyValueStore::fileIn(dir_); }

    std::string dir_;
    Log log_;
};

TEST_F(KeyValueStoreTest, AbsentKeysGiveTheCallersDefault)
{
    KeyValueStore store(file(), &log_);
    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.hasKey("best_score"));
    EXPECT_EQ(store.getInt("best_score", 42), 42);
    EXPECT_EQ(store.getFloat("mouse_sensitivity", 2.5f), 2.5f);
    // Deleting a key that is not there is no error and, as the last check shows, adds no line.
    store.deleteKey("best_score");
    store.flush();
    // Another default than before: 42 here would mean that the earlier read had stored its
    // default.
    EXPECT_EQ(store.getInt("best_score", -7), -7);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopen)
{
    const std::vector<int> ints
        = {0, 1, -1, 1000000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // Includes values that a detour through text or a plain comparison could lose: negative zero,
    // the smallest denormal, the infinities and NaN, which SQLite turns into NULL when it is bound
    // as a double.
    const std::vector<float> floats = {0.0f, -0.0f, 0.1f, -3.75f, std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()};
    {
        KeyValueStore store(file(), &log_);
        for (size_t i = 0; i < ints.size(); ++i)
            store.setInt("int" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i)
            store.setFloat("float" + std::to_string(i), floats[i]);
        store.setInt("doomed", 5);
        store.deleteKey("doomed");
        store.setInt("overwritten", 1);
        store.setInt("overwritten", 2);
    }
    // The first store was closed at the end of its block, so everything read from here on comes
    // from the file.
    KeyValueStore store(file(), &log_);
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store.getInt("int" + std::to_string(i), 12345), ints[i]) << "int #" << i;
    for (size_t i = 0; i < floats.size(); ++i) {
        // The default 12345 is in neither list, so a key that was lost cannot pass for one that
        // was kept.
        const float got = store.getFloat("float" + std::to_string(i), 12345.0f);
        // NaN is not equal to itself, so it needs its own check. The others are compared by their
        // bits, since == would accept 0.0 in place of -0.0.
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(got)) << "float #" << i;
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[i]))
                << "float #" << i << " came back as " << got;
    }
    EXPECT_FALSE(store.hasKey("doomed"));
    EXPECT_EQ(store.getInt("overwritten", 0), 2);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(KeyValueStoreTest, AKeyHoldsOneValueOfOneType)
{
    {
        KeyValueStore store(file(), &log_);
        store.setInt("volume", 5);
        // Asking for the other type gives the default instead of converting 5 to 5.0, and the read
        // leaves the stored integer as it was.
        EXPECT_EQ(store.getFloat("volume", 2.5f), 2.5f);
        EXPECT_EQ(store.getInt("volume", 0), 5);

        // Setting the other type replaces the value: a key does not hold an integer and a float
        // side by side.
        store.setFloat("volume", 0.75f);
        EXPECT_EQ(store.getInt("volume", 7), 7);
        EXPECT_EQ(store.getFloat("volume", 0.0f), 0.75f);

        // The type changes twice before the store closes; the last write decides both type and
        // value after the reopen.
        store.setInt("level", 3);
        store.setFloat("level", 1.5f);
        store.setInt("level", 4);
    }
    KeyValueStore store(file(), &log_);
    EXPECT_TRUE(store.hasKey("volume"));
    EXPECT_EQ(store.getInt("volume", 7), 7);
    EXPECT_EQ(store.getFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(store.getInt("level", 0), 4);
    EXPECT_EQ(store.getFloat("level", -1.0f), -1.0f);
}

TEST_F(KeyValueStoreTest, KeysAreDataNotSql)
{
    const std::string injection = "x'); DROP TABLE kv;--";
    // Covers quotes, SQL wildcards, parameter names, an empty key and a very long one. The length
    // 10 keeps the zero byte and the text after it in the key; cut off there, it would collide
    // with the separate key "nul".
    const std::vector<std::string> keys = {"plain", injection, "\"; DELETE FROM kv; --", "it's",
        "%", "_", "?1", ":key", "with space", "", std::string("nul\0inside", 10), "nul", "ключ",
        std::string(5000, 'k')};
    {
        KeyValueStore store(file(), &log_);
        // Each key stores its own index, so two keys taken for one another would show as a wrong
        // number.
        for (size_t i = 0; i < keys.size(); ++i)
            store.setInt(keys[i], static_cast<int>(i));
        store.deleteKey(injection);
        store.setInt(injection, 100);
    }
    KeyValueStore store(file(), &log_);
    for (size_t i = 0; i < keys.size(); ++i) {
        const int expected = keys[i] == injection ? 100 : static_cast<int>(i);
        EXPECT_EQ(store.getInt(keys[i], -1), expected) << "key #" << i;
    }
    // A mere prefix of a stored key must not match.
    EXPECT_FALSE(store.hasKey("nu"));
    EXPECT_TRUE(log_.lines().empty());
}

// The triggers stand in for any failure the disk or the file can produce mid-game.
TEST_F(KeyValueStoreTest, AFailedWriteIsLoggedWithItsKey)
{
    {
        KeyValueStore store(file(), &log_);
        store.setInt("rank", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // RAISE(ABORT) makes the statement fail with the given text, which must turn up in the log.
    // Insert, update and delete are all refused, so a write fails whichever of them it uses.
    const char* refuse = "CREATE TRIGGER no_insert BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, "
                         "'disk says no'); END;"
                         "CREATE TRIGGER no_update BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, "
                         "'disk says no'); END;"
                         "CREATE TRIGGER no_delete BEFORE DELETE ON kv BEGIN SELECT RAISE(ABORT, "
                         "'disk says no'); END;";
    ASSERT_EQ(sqlite3_exec(db, refuse, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    struct Write {
        const char* key;
        std::function<void(KeyValueStore&, const char*)> run;
    };
    // A new key, a change of value and type on an existing key, and a removal.
    const std::vector<Write> writes = {
        {"new_key", [](KeyValueStore& s, const char* k) { s.setInt(k, 2); }},
        {"rank", [](KeyValueStore& s, const char* k) { s.setFloat(k, 2.0f); }},
        {"rank", [](KeyValueStore& s, const char* k) { s.deleteKey(k); }},
    };
    KeyValueStore store(file(), &log_);
    for (const Write& write : writes) {
        // Cleared before each write, so the single line expected below belongs to this write
        // alone.
        log_.clear();
        write.run(store, write.key);
        ASSERT_EQ(log_.lines().size(), 1u) << write.key;
        EXPECT_NE(log_.lines()[0].find(write.key), std::string::npos) << log_.lines()[0];
        EXPECT_NE(log_.lines()[0].find("disk says no"), std::string::npos) << log_.lines()[0];
    }
    // The refused float and the refused deletion both left the integer in place, so reads do not
    // run ahead of what was stored.
    EXPECT_EQ(store.getInt("rank", 0), 1);
    EXPECT_FALSE(store.hasKey("new_key"));
}

// The child writes as fast as it can and reports each write only after setInt returned; the
// kill lands at some arbitrary point, usually in the middle of a commit.
TEST_F(KeyValueStoreTest, AKillLosesNoWriteThatReturned)
{
    constexpr int kWanted = 300;
    const std::string path = file();
    // Step i + 1 is the write of key i.
    const KillTrial::Outcome outcome = KillTrial::run(
        [&path](const KillTrial::Report& report) {
            KeyValueStore store(path);
            // _exit ends the child without running destructors or the rest of the test program.
            // The status 2 then shows up in the message of the parent's assertion.
            if (!store.persistent())
                _exit(2);
            // The loop has no end of its own: only the kill stops the child.
            for (int i = 0;; ++i) {
                store.setInt(numberedKey(i), i);
                report(i + 1);
            }
        },
        kWanted, 0);
    ASSERT_TRUE(outcome.killed) << "child exited early with status " << outcome.status;
    ASSERT_EQ(outcome.reported, kWanted);
    const int received = outcome.reported;

    KeyValueStore store(path, &log_);
    std::vector<int> lost;
    // Only reported writes are checked. The child may have finished a further one before it was
    // killed, and that key may or may not be there.
    for (int i = 0; i < received; ++i)
        if (store.getInt(numberedKey(i), -1) != i)
            lost.push_back(i);
    // The message is built only when the check fails, so lost[0] is read only when the list has an
    // entry.
    EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged writes lost, first k" << lost[0];
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(KeyValueStoreTest, ABatchIsSeenWholeAndSurvivesReopen)
{
    {
        KeyValueStore store(file(), &log_);
        store.setInt("coins", 600);
        store.setInt("breath", 1);
        KeyValueStore::Batch purchase;
        purchase.setInt("coins", 300);
        purchase.setInt("breath", 2);
        purchase.setFloat("BreathTimer", 15.0f);
        purchase.setInt("breath", 3);
        ASSERT_TRUE(store.write(purchase));
        EXPECT_EQ(store.getInt("coins", -1), 300);
        EXPECT_EQ(store.getInt("breath", -1), 3) << "a key set twice keeps the later value";
        // An empty batch counts as a success.
        EXPECT_TRUE(store.write(KeyValueStore::Batch {}));
    }
    KeyValueStore store(file(), &log_);
    EXPECT_EQ(store.getInt("coins", -1), 300);
    EXPECT_EQ(store.getInt("breath", -1), 3);
    EXPECT_EQ(store.getFloat("BreathTimer", -1.0f), 15.0f);
    EXPECT_TRUE(log_.lines().empty());
}

// The trigger refuses one key of the batch, first, in the middle or last: the writes before it
// were already made inside the transaction and must be undone.
TEST_F(KeyValueStoreTest, AFailedBatchLeavesEveryKeyAsItWasAndIsLogged)
{
    {
        KeyValueStore store(file(), &log_);
        store.setInt("coins", 600);
        store.setInt("breath", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // The condition limits the refusal to one key, so the other inserts of the batch go through
    // until that one is reached.
    const char* refuse = "CREATE TRIGGER no_refused BEFORE INSERT ON kv WHEN NEW.key = 'refused' "
                         "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;";
    ASSERT_EQ(sqlite3_exec(db, refuse, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    // The refused key stands at position 0, 2 and 3. The batch mixes the existing keys coins and
    // breath with the new key fresh, so undoing it means both giving back old values and removing
    // a row.
    const std::vector<std::vector<const char*>> orders = {{"refused", "coins", "breath", "fresh"},
        {"coins", "fresh", "refused", "breath"}, {"coins", "breath", "fresh", "refused"}};
    for (const std::vector<const char*>& keys : orders) {
        SCOPED_TRACE(std::string("refused at ")
            + std::to_string(
                std::find(keys.begin(), keys.end(), std::string("refused")) - keys.begin()));
        log_.clear();
        {
            KeyValueStore store(file(), &log_);
            KeyValueStore::Batch batch;
            for (const char* key : keys)
                batch.setInt(key, 7);
            EXPECT_FALSE(store.write(batch));
            ASSERT_EQ(log_.lines().size(), 1u);
            // The line names every key of the batch, not just the refused one, since none of them
            // was written.
            for (const char* key : keys)
                EXPECT_NE(log_.lines()[0].find(key), std::string::npos) << log_.lines()[0];
            EXPECT_NE(log_.lines()[0].find("disk says no"), std::string::npos) << log_.lines()[0];
            // The store takes writes again after the rollback.
            store.setInt("after", 1);
        }
        // Reopened, so the old values are shown to be in the file and not only in the memory of
        // the store that rolled back.
        KeyValueStore store(file(), &log_);
        EXPECT_EQ(store.getInt("coins", -1), 600);
        EXPECT_EQ(store.getInt("breath", -1), 1);
        EXPECT_FALSE(store.hasKey("fresh"));
        EXPECT_FALSE(store.hasKey("refused"));
        EXPECT_EQ(store.getInt("after", -1), 1);
    }
}

// A purchase as the shop makes it: the coins, the level and the breath time in one batch.
constexpr int kStartingCoins = 10'000'000;
// All purchases together cost 300 * (1 + 2 + ... + 200) = 6,030,000 coins, which the starting
// coins cover, so the balance never drops below zero.
constexpr int kPurchases = 200;
constexpr int kPricePerLevel = 300;

// Sums the prices 300, 600, 900 and so on of the levels below the given one. Level 3 took two
// purchases: 150 * 3 * 2 = 900 = 300 + 600. Level 1 costs nothing. Halving the price first is
// exact because it is even.
int spentToReach(int level)
{
    return kPricePerLevel / 2 * level * (level - 1);
}

// Runs in the child. It reads the current values back from the store before each purchase and
// reports a purchase only after its batch was accepted, so a reported number promises that many
// purchases on the disk.
void purchase(const std::string& path, const KillTrial::Report& report)
{
    KeyValueStore store(path);
    if (!store.persistent())
        _exit(2);
    // These three writes are separate, not a batch. The kill waits for at least one reported
    // purchase, so it cannot land between them.
    store.setInt("coins", kStartingCoins);
    store.setInt("breath", 1);
    store.setFloat("BreathTimer", 10.0f);
    for (int bought = 1; bought <= kPurchases; ++bought) {
        const int level = store.getInt("breath", -1);
        KeyValueStore::Batch purchase;
        purchase.setInt("coins", store.getInt("coins", -1) - level * kPricePerLevel);
        purchase.setInt("breath", level + 1);
        purchase.setFloat("BreathTimer", store.getFloat("BreathTimer", -1.0f) + 5.0f);
        // Status 4 tells a refused purchase from a store that could not be opened, which ends with
        // 2.
        if (!store.write(purchase))
            _exit(4);
        report(bought);
    }
}

// The kill lands after a random number of acknowledged purchases and a random wait, usually in
// the middle of the next commit; whatever it interrupts, the coins spent pay for the levels held.
TEST_F(KeyValueStoreTest, AKillDuringPurchasesNeverTakesCoinsWithoutTheGoods)
{
    // The fixed seed makes the draws repeat from run to run; where exactly the kill lands still
    // depends on timing.
    std::mt19937 dice(19);
    for (int trial = 0; trial < 5; ++trial) {
        // The upper bound is one short of all purchases, so the child still has work to do when
        // the wait begins.
        const int killAfter = std::uniform_int_distribution<int>(1, kPurchases - 1)(dice);
        const int waitMicros = std::uniform_int_distribution<int>(0, 3000)(dice);
        SCOPED_TRACE("trial " + std::to_string(trial) + ": kill after purchase "
            + std::to_string(killAfter) + " and " + std::to_string(waitMicros) + " us");
        // Each trial has its own file, so none starts from the coins and levels of the one before.
        const std::string path = dir_ + "/trial" + std::to_string(trial) + ".sqlite3";
        const KillTrial::Outcome outcome
            = KillTrial::run([&path](const KillTrial::Report& report) { purchase(path, report); },
                killAfter, waitMicros);
        ASSERT_TRUE(outcome.killed) << "child exited early with status " << outcome.status;
        ASSERT_EQ(outcome.reported, killAfter);
        const int acknowledged = outcome.reported;

        log_.clear();
        KeyValueStore store(path, &log_);
        const int level = store.getInt("breath", -1);
        // The level starts at 1, so n purchases leave it at n + 1. It may be higher than that,
        // because a batch can be committed before its report is sent.
        EXPECT_GE(level, acknowledged + 1) << "an acknowledged purchase was lost";
        EXPECT_LE(level, kPurchases + 1);
        // The three values must agree with each other whatever the level is. Level 3, for example,
        // means 900 coins spent and a breath time of 20.
        EXPECT_EQ(kStartingCoins - store.getInt("coins", -1), spentToReach(level));
        // Small multiples of five are exact in a float, so no tolerance is needed.
        EXPECT_EQ(
            store.getFloat("BreathTimer", -1.0f), 10.0f + 5.0f * static_cast<float>(level - 1));
        EXPECT_TRUE(log_.lines().empty());
    }
}

struct Damage {
    const char* name;
    // Leaves a damaged store at the path.
    std::function<void(const std::string& path)> apply;
};

TEST_F(KeyValueStoreTest, ADamagedFileIsMovedAsideAndAFreshStoreStarts)
{
    const std::vector<Damage> damages = {
        {"garbage, with a stale journal",
            [](const std::string& path) {
                std::string junk;
                for (int i = 0; junk.size() < 8192; ++i)
                    junk += "this is not a save file " + std::to_string(i) + "\n";
                writeBytes(path, junk);
                // SQLite looks for its write-ahead log under this name beside the database, so the
                // junk here sits where a real log would.
                writeBytes(path + "-wal", junk);
            }},
        {"valid header, scrambled first page",
            [](const std::string& path) {
                {
                    KeyValueStore store(path);
                    for (int i = 0; i < 50; ++i)
                        store.setInt(numberedKey(i), i);
                    store.flush();
                }
                // The SQLite header takes the first 100 bytes of a file. Writing from there on
                // leaves the file recognisable while the rest of its first page is ruined.
                writeBytes(path, std::string(3000, '\x5a'), 100);
            }},
        {"intact schema, scrambled data page",
            [](const std::string& path) {
                {
                    KeyValueStore store(path);
                    for (int i = 0; i < 500; ++i)
                        store.setInt(numberedKey(i), i);
                    store.flush();
                }
                // With pages of 4096 bytes, offset 8200 lies 8 bytes into the third page. The
                // first page, with the header and the schema, stays whole, so the damage does not
                // show in the schema.
                writeBytes(path, std::string(200, '\x5a'), 2 * 4096 + 8);
            }},
        {"a table of another shape, with its journal",
            [](const std::string& path) {
                sqlite3* db = nullptr;
                ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
                // The journal stays as a crash would leave it.
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
                // The table has the name the store uses but other columns, so the file is sound
                // SQLite and still no use to the store.
                ASSERT_EQ(sqlite3_exec(db,
                              "PRAGMA journal_mode=WAL; CREATE TABLE kv(name TEXT, amount INTEGER);"
                              "INSERT INTO kv VALUES ('k1', 1);",
                              nullptr, nullptr, nullptr),
                    SQLITE_OK)
                    << sqlite3_errmsg(db);
                sqlite3_close(db);
            }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Starts each case from an empty folder, so files moved aside by an earlier case are not
        // found again.
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        log_.clear();
        const std::string path = file();
        damage.apply(path);
        // Taken before the store opens the file, to compare with the copy moved aside: the damaged
        // bytes must be kept as they were.
        const std::string damagedBytes = readBytes(path);
        const bool hadJournal = fs::exists(path + "-wal");
        {
            KeyValueStore store(path, &log_);
            EXPECT_TRUE(store.persistent());
            // The single line has to name the original path and, as checked further down, the path
            // the file was moved to.
            ASSERT_EQ(log_.lines().size(), 1u);
            EXPECT_NE(log_.lines()[0].find(path), std::string::npos) << log_.lines()[0];
            // Three of the four damaged files held k1, so finding it would mean that old contents
            // had come through.
            EXPECT_FALSE(store.hasKey("k1"));
            store.setInt("fresh", 11);
            store.setFloat("fresh_float", 0.5f);
        }
        std::vector<std::string> aside = filesStartingWith(dir_, "prefs.sqlite3.corrupt-");
        // Sorting puts the database before its log, since a name comes before the same name with
        // "-wal" added. That makes aside[0] the database.
        std::sort(aside.begin(), aside.end());
        ASSERT_FALSE(aside.empty());
        EXPECT_TRUE(anyLineHas(log_, aside[0])) << log_.lines()[0];
        EXPECT_EQ(readBytes(aside[0]), damagedBytes);
        if (hadJournal) {
            EXPECT_TRUE(fs::exists(aside[0] + "-wal"));
        }

        log_.clear();
        KeyValueStore reopened(path, &log_);
        // The fresh file must be sound itself: it opens without another line and holds what was
        // written after the move.
        EXPECT_EQ(reopened.getInt("fresh", 0), 11);
        EXPECT_EQ(reopened.getFloat("fresh_float", 0.0f), 0.5f);
        EXPECT_TRUE(log_.lines().empty());
    }
}

struct BadPlace {
    const char* name;
    // Returns the store path to try, after preparing whatever makes it unusable.
    std::function<std::string(const std::string& dir)> make;
};

TEST_F(KeyValueStoreTest, AnUnusableFolderKeepsValuesInMemory)
{
    const std::vector<BadPlace> places = {
        {"missing folder", [](const std::string& dir) { return dir + "/nowhere/prefs.sqlite3"; }},
        {"folder is a file",
            [](const std::string& dir) {
                // A plain file stands where a folder is needed, so nothing can be created below
                // it.
                writeBytes(dir + "/blocker", "x");
                return dir + "/blocker/prefs.sqlite3";
            }},
        {"read-only folder",
            [](const std::string& dir) {
                const std::string locked = dir + "/locked";
                fs::create_directory(locked);
                // 0500 lets the owner list and enter the folder but not create a file in it.
                chmod(locked.c_str(), 0500);
                return locked + "/prefs.sqlite3";
            }},
    };
    for (const BadPlace& place : places) {
        SCOPED_TRACE(place.name);
        // Root writes through permission bits, so the read-only case proves nothing there.
        if (geteuid() == 0 && std::string(place.name) == "read-only folder")
            continue;
        log_.clear();
        const std::string path = place.make(dir_);
        KeyValueStore store(path, &log_);
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(anyLineHas(log_, path));
        store.setInt("kills", 3);
        store.setFloat("zoom", 4.0f);
        EXPECT_EQ(store.getInt("kills", 0), 3);
        EXPECT_EQ(store.getFloat("zoom", 0.0f), 4.0f);
        store.deleteKey("kills");
        EXPECT_FALSE(store.hasKey("kills"));
        store.flush();
        // The one line came from opening the store; the writes, the deletion and the flush added
        // none.
        EXPECT_EQ(log_.lines().size(), 1u);
    }
}

// Another program's connection on the same file, holding the write lock while it lives.
class LockHolder {
public:
    // BEGIN IMMEDIATE takes the write lock right away, before any write, while other connections
    // can still read.
    explicit LockHolder(const std::string& path)
    {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    // Closing the connection rolls back the open transaction, which releases the lock and leaves
    // the contents unchanged.
    ~LockHolder() { sqlite3_close(db_); }
    // A copy would close the same connection a second time.
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    sqlite3* db_ = nullptr;
};

// What the game sees of a store that cannot be written, as the failures found ("" for none):
// one line at the start naming the file, what it holds, and writes kept in memory without a
// line each.
std::string playOverUnwritable(const std::string& path)
{
    // Uses its own log and returns its findings as text, because this may run in a forked child,
    // where a failed EXPECT would not reach the parent's result.
    Log log;
    log.setEcho(false);
    KeyValueStore store(path, &log);
    std::string failures;
    if (store.persistent())
        failures += "the store says it keeps its writes; ";
    // The count is checked first, so the first line is not read from an empty log.
    if (log.lines().size() != 1 || log.lines()[0].find(path) == std::string::npos
        || log.lines()[0].find("nothing it writes will be kept") == std::string::npos)
        failures += "not one line naming the file and what it means; ";
    // Relies on the caller having stored 600 coins before the file became unwritable.
    if (store.getInt("coins", -1) != 600)
        failures += "the stored coins are not read; ";
    store.setInt("coins", 1100);
    KeyValueStore::Batch result;
    result.setInt("lives", 5);
    // The ticket is asked about with no wait in between: a batch kept in memory counts as
    // committed at once.
    if (!store.write(result) || !store.committed(store.writeLater(result)))
        failures += "a batch is refused; ";
    if (store.getInt("coins", -1) != 1100 || store.getInt("lives", -1) != 5)
        failures += "the writes are not read back; ";
    if (log.lines().size() != 1)
        failures += "a write added a line: " + log.lines().back();
    return failures;
}

// Root writes through permission bits: there the check runs in a child that is nobody.
std::string asNobody(const std::string& dir, const std::function<std::string()>& check)
{
    if (geteuid() != 0)
        return check();
    constexpr uid_t kNobody = 65534;
    // The files change owner so that the owner's permission bits apply to the child. Otherwise the
    // folder could be closed to it as well, and the read-only file would not be the only obstacle.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        lchown(entry.path().c_str(), kNobody, kNobody);
    lchown(dir.c_str(), kNobody, kNobody);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first, since after setuid the process no longer has the right to change
        // it.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(3);
        const std::string failures = check();
        // Only the exit status gets back to the parent, so the child prints the details itself.
        if (!failures.empty())
            std::fprintf(stderr, "%s\n", failures.c_str());
        // _exit keeps the child from going on with the test program or running the fixture's
        // clean-up on the shared folder.
        _exit(failures.empty() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // True when a signal ended the child, in which case there is no exit status to read.
    if (!WIFEXITED(status))
        return "the check did not end";
    // 3 is kept for a failed change of user, so it is not mistaken for a failed check, which ends
    // with 1.
    if (WEXITSTATUS(status) == 3)
        return "could not become nobody";
    return WEXITSTATUS(status) == 0 ? "" : "see the check's line above";
}

struct Unwritable {
    const char* name;
    // Makes the store in the folder unwritable and returns the failures of playOverUnwritable.
    std::function<std::string(const std::string& dir, const std::string& path)> play;
};

// A store that opens but cannot take writes says so once at the start; the game then reads
// what it holds and plays on with its writes kept in memory, with no line for each of them,
// and the file keeps what it held.
TEST_F(KeyValueStoreTest, AStoreThatCannotBeWrittenSaysSoOnceAndPlaysOnFromMemory)
{
    const std::vector<Unwritable> cases = {
        {"read-only file",
            [](const std::string& dir, const std::string& path) {
                // Only the file is locked; the folder still accepts new files.
                chmod(path.c_str(), 0444);
                return asNobody(dir, [&path] { return playOverUnwritable(path); });
            }},
        {"read-only folder",
            [](const std::string& dir, const std::string& path) {
                // The file keeps its write bits, but SQLite cannot create its journal files beside
                // it.
                chmod(dir.c_str(), 0555);
                return asNobody(dir, [&path] { return playOverUnwritable(path); });
            }},
        {"locked by another program",
            [](const std::string&, const std::string& path) {
                // Held in a named variable, so the lock lasts until the play below has returned.
                const LockHolder other(path);
                return playOverUnwritable(path);
            }},
    };
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        {
            // The file must be complete and closed before it is made unwritable, and 600 is the
            // amount that playOverUnwritable looks for.
            KeyValueStore store(file(), &log_);
            store.setInt("coins", 600);
            store.flush();
        }
        EXPECT_EQ(c.play(dir_, file()), "");
        // Both permissions are given back whichever case ran, so that the next store opens
        // normally and the next round can empty the folder.
        chmod(dir_.c_str(), 0755);
        chmod(file().c_str(), 0644);
        KeyValueStore after(file(), &log_);
        EXPECT_EQ(after.getInt("coins", -1), 600);
        // The lives were written only to memory, so they are gone together with the store that
        // held them.
        EXPECT_FALSE(after.hasKey("lives"));
    }
    // The unwritable stores logged to a log of their own. This one saw only the stores opened
    // before and after, which must stay quiet in all the cases.
    EXPECT_TRUE(log_.lines().empty());
}

// The result of a mission is written while the next frames run: it reads back at once, is on
// the disk once committed, keeps its place among the writes asked after it, and a failure
// gives every key its earlier value back.
TEST_F(KeyValueStoreTest, ABatchWrittenLaterReadsAtOnceAndIsKeptOnceCommitted)
{
    {
        KeyValueStore store(file(), &log_);
        store.setInt("coins", 100);
        KeyValueStore::Batch result;
        result.setInt("coins", 600);
        result.setInt("currentStage", 1);
        const KeyValueStore::Ticket ticket = store.writeLater(result);
        // Read straight after the request, whether or not the batch has reached the disk yet.
        EXPECT_EQ(store.getInt("coins", -1), 600);
        EXPECT_EQ(store.getInt("currentStage", -1), 1);
        // A direct write waits its turn behind the batch, so once it has returned the batch must
        // be committed, with no separate wait.
        store.setInt("lives", 4);
        EXPECT_TRUE(store.committed(ticket)) << "a write asked after it returned";
        EXPECT_FALSE(store.failed(ticket));
        KeyValueStore::Batch next;
        next.setInt("coins", 1100);
        // The ticket is dropped and nothing waits here; closing the store has to finish this
        // batch.
        store.writeLater(next);
    }
    {
        KeyValueStore store(file(), &log_);
        EXPECT_EQ(store.getInt("coins", -1), 1100) << "the store waits for its writes as it ends";
        EXPECT_EQ(store.getInt("currentStage", -1), 1);
        EXPECT_EQ(store.getInt("lives", -1), 4);
    }
    EXPECT_TRUE(log_.lines().empty());

    KeyValueStore store(file(), &log_);
    // Taken after the store opened, since a store that finds the file locked at its start keeps
    // its writes in memory and would not fail. Being declared later, the lock is also released
    // before the store closes.
    const LockHolder other(file());
    {
        // Locked after the store opened: the write fails at once rather than waiting.
        KeyValueStore::Batch result;
        result.setInt("coins", 9999);
        const KeyValueStore::Ticket ticket = store.writeLater(result);
        // Without this wait the ticket could still be pending, neither committed nor failed.
        store.waitForWrites();
        EXPECT_TRUE(store.failed(ticket));
        EXPECT_FALSE(store.committed(ticket));
        // The value from before the batch is back, neither the refused 9999 nor the default.
        EXPECT_EQ(store.getInt("coins", -1), 1100);
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find("'coins'"), std::string::npos) << log_.lines()[0];
    }
}

// The store's name is a file name: a folder named like an SQLite URI holds a file like any other,
// rather than a store in memory that is gone at exit.
TEST_F(KeyValueStoreTest, AFolderNamedLikeAUriHoldsAPlainFile)
{
    const fs::path before = fs::current_path();
    // The path has to be relative for this test: an absolute one starts with a slash and would not
    // look like a URI.
    fs::current_path(dir_);
    const std::string folder = "file:x?mode=memory&cache=shared";
    fs::create_directory(folder);
    {
        KeyValueStore store(KeyValueStore::fileIn(folder), &log_);
        EXPECT_TRUE(store.persistent());
        store.setInt("coins", 600);
    }
    // The store calling itself persistent is not enough, so the file is looked for on the disk,
    // through an absolute path.
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir_) / folder / "prefs.sqlite3"));
    KeyValueStore reopened(KeyValueStore::fileIn(folder), &log_);
    EXPECT_EQ(reopened.getInt("coins", -1), 600);
    // The working directory belongs to the whole process, so it is put back before the folder is
    // removed and other tests run.
    fs::current_path(before);
    EXPECT_TRUE(log_.lines().empty());
}

// Cells another program wrote that are not what the key holds read as absent, each said once.
TEST_F(KeyValueStoreTest, AMisfitCellReadsAsAbsentAndIsSaidOnce)
{
    {
        KeyValueStore store(file(), &log_);
        // The rows are first written by the store itself. The updates below then change only the
        // value column and leave the rest of each row as the store made it.
        for (const char* key : {"text", "fraction", "huge", "blob", "nothing"})
            store.setInt(key, 1);
        store.setFloat("textFloat", 1.0f);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    // The values are a text, a fraction, a number too large for an int (2 to the power of 40), a
    // blob and NULL.
    ASSERT_EQ(sqlite3_exec(db,
                  "UPDATE kv SET value = 'many' WHERE key IN ('text', 'textFloat');"
                  "UPDATE kv SET value = 2.5 WHERE key = 'fraction';"
                  "UPDATE kv SET value = 1099511627776 WHERE key = 'huge';"
                  "UPDATE kv SET value = x'00ff' WHERE key = 'blob';"
                  "UPDATE kv SET value = NULL WHERE key = 'nothing';",
                  nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    KeyValueStore store(file(), &log_);
    // The second pass reads the same cells again, to show that the values stay the same and the
    // lines are not repeated.
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* key : {"text", "fraction", "blob", "nothing"})
            EXPECT_EQ(store.getInt(key, -7), -7) << key;
        EXPECT_EQ(store.getFloat("textFloat", -7.0f), -7.0f);
        // A whole number that is too large does not read as absent: it is cut to the largest int.
        EXPECT_EQ(store.getInt("huge", -7), std::numeric_limits<int>::max());
    }
    // Six cells were changed but only five count as misfits; the one cut to the limit adds no
    // line.
    EXPECT_EQ(log_.lines().size(), 5u);
    for (const char* key : {"'text'", "'fraction'", "'blob'", "'nothing'", "'textFloat'"})
        EXPECT_TRUE(anyLineHas(log_, key)) << key;
}

} // namespace
