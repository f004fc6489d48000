#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Log;

// The player's saved state: integers and floats under string keys.
//
// Every write is committed before the call returns (one transaction a write, WAL journal,
// synchronous=FULL), so a crash or a kill -9 after a write loses nothing. Keys and values are
// always bound as statement parameters. A key holds one value of one type: writing it with the
// other type replaces it, and reading it as the other type returns the caller's default. A
// stored cell that is not what its key holds (a float or text where a whole number belongs,
// text where a float does: an edited or damaged store) reads as absent, and the log says so once
// for that key. A whole number beyond int reads as the nearest int.
//
// A store file that cannot be opened as a database is moved aside (next to it, with a
// ".corrupt-<unix time>" suffix), a line saying so goes to the log, and a fresh store starts.
class KeyValueStore {
public:
    // Writes that belong together (coins and what they bought), committed by write(const Batch&)
    // as one transaction: after a crash, a kill -9 or a failed commit either all of them are
    // stored or none. A key set twice keeps the later value.
    class Batch {
    public:
        struct Entry {
            std::string key;
            std::variant<int, float> value;
        };

        void setInt(std::string_view key, int value)
        {
            entries_.push_back({std::string(key), value});
        }
        void setFloat(std::string_view key, float value)
        {
            entries_.push_back({std::string(key), value});
        }
        const std::vector<Entry>& entries() const { return entries_; }
        bool empty() const { return entries_.empty(); }

    private:
        std::vector<Entry> entries_;
    };

    // path: the database file, or ":memory:" for a store that lives only as long as this object
    // (tests). The folder must exist. log may be null; it must outlive the store.
    explicit KeyValueStore(const std::string& path, Log* log = nullptr);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The file inside dataDir where the game keeps its store.
    static std::string fileIn(const std::string& dataDir);

    int getInt(std::string_view key, int defaultValue) const;
    float getFloat(std::string_view key, float defaultValue) const;
    bool hasKey(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void deleteKey(std::string_view key);
    // True when every write of the batch was committed. On false nothing of it was and every key
    // keeps its earlier value; the log has a line naming the batch's keys and the reason (or,
    // for a store that could not be opened at all, the line written when it was opened).
    bool write(const Batch& batch);

    // Checkpoints the journal into the main file. Writes are already durable without it.
    void flush();

    // False when even a fresh store could not be opened (unwritable folder); the store then
    // keeps values in memory only, and the reason is in the log.
    bool persistent() const;

    // Writes `line`, which is about `key`, to the log the first time it is asked in this store's
    // life, so that a bad value read every frame is reported once a run (and again only when
    // the key comes to hold another bad value).
    void reportOnce(std::string_view key, const std::string& line) const;

    // Moves on with every write asked of this store (whether or not it was kept), so that a
    // reader of settings can skip reading them again while nothing was written.
    uint64_t revision() const { return revision_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint64_t revision_ = 0;
};
