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
// The values are read into memory when the store opens, so a read never touches the disk. A
// write through setInt, setFloat, deleteKey or write(batch) is committed before the call returns
// (one transaction a write, WAL journal, synchronous=FULL), so a crash or a kill -9 after it
// loses nothing. A batch given to writeLater is committed the same way on the store's own
// thread: reads see its values at once, and committed(ticket) says when it is on the disk. The
// store's thread runs its writes in the order they were asked, and never waits for a lock: a
// file another program holds fails the write at once. Keys and values are always bound as
// statement parameters. A key holds one value of one type: writing it with the other type
// replaces it, and reading it as the other type returns the caller's default. A stored cell that
// is not what its key holds (a float or text where a whole number belongs, text where a float
// does: an edited or damaged store) reads as absent, and the log says so once for that key. A
// whole number beyond int reads as the nearest int.
//
// A store file that cannot be opened as a database, or whose table has another shape, is moved
// aside with its journal (next to it, with a ".corrupt-<unix time>" suffix), a line saying so
// goes to the log, and a fresh store starts. A store that opens but cannot be written (a
// read-only file, a file another program holds locked) is said so once in the log at the
// start; the game then plays on with what it holds, keeping what it writes in memory only.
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

    // path: the database file, always a plain file name (never read as a URI), or ":memory:" for
    // a store that lives only as long as this object (tests). The folder must exist. log may be
    // null; it must outlive the store. The destructor waits for the writes still under way.
    explicit KeyValueStore(const std::string& path, Log* log = nullptr);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The file inside dataDir where the game keeps its store.
    static std::string fileIn(const std::string& dataDir);

    int getInt(std::string_view key, int defaultValue) const;
    float getFloat(std::string_view key, float defaultValue) const;
    bool hasKey(std::string_view key) const;

    // Every stored key with its value, in the keys' order: a batch that writes them all again
    // (into a store of their own, as a replay or a test's before-and-after needs).
    Batch snapshot() const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void deleteKey(std::string_view key);
    // True when every write of the batch was committed (or, for a store kept in memory, taken).
    // On false nothing of it was and every key keeps its earlier value; the log has a line
    // naming the batch's keys and the reason.
    bool write(const Batch& batch);

    // Commits `batch` as write(batch) does, on the store's thread: the call returns at once and
    // reads see the batch's values until the commit fails (then the log says so and every key
    // reads as it did before). Main thread only, as every call of the store.
    using Ticket = uint64_t;
    Ticket writeLater(const Batch& batch);
    // True once the batch of `ticket` is on the disk (or, for a store kept in memory, taken).
    bool committed(Ticket ticket);
    // True once the batch of `ticket` is known to have failed.
    bool failed(Ticket ticket);
    // Waits until every write asked so far has been committed or has failed.
    void waitForWrites();

    // Checkpoints the journal into the main file. Writes are already durable without it.
    void flush();

    // False when the store keeps what is written in memory only: even a fresh store could not be
    // opened (unwritable folder), or the file cannot be written (read-only, locked). The reason
    // is in the log.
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
