#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>
#include <utility>
#include <variant>

namespace {

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kAbsent = -1;

const char* const kMemory = ":memory:";

// WITHOUT ROWID: the key is the only lookup, so the table is a single b-tree keyed by it.
// `value` has no declared type so an int stays an integer and a float an 8-byte real.
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS kv("
                                 " key TEXT PRIMARY KEY NOT NULL,"
                                 " kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
                                 " value"
                                 ") WITHOUT ROWID";
const char* const kSelect = "SELECT kind, value FROM kv WHERE key = ?1";
const char* const kUpsert
    = "INSERT INTO kv(key, kind, value) VALUES (?1, ?2, ?3)"
      " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
const char* const kDelete = "DELETE FROM kv WHERE key = ?1";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Members are destroyed in reverse order, so the statements are finalized before the close.
struct Connection {
    DbHandle db;
    StmtHandle select;
    StmtHandle upsert;
    StmtHandle remove;
};

struct Attempt {
    Connection conn;
    int code = SQLITE_OK;
    std::string reason;

    bool ok() const { return code == SQLITE_OK; }
    void fail(int rc, std::string why)
    {
        code = rc;
        reason = std::move(why);
    }
};

// Only these codes say the bytes of the file are bad; anything else (permissions, a missing
// folder, a full disk) is the surroundings, and moving the file aside would not help.
bool meansDamagedFile(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Resets on scope exit so no statement keeps a read transaction open or points at a key
// buffer that belonged to the caller.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt)
        : stmt_(stmt)
    { }
    ~StatementUse()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* stmt_;
};

int bindKey(sqlite3_stmt* stmt, std::string_view key)
{
    // A null pointer would bind SQL NULL, so the empty key needs a real (empty) buffer.
    const char* text = key.data() ? key.data() : "";
    return sqlite3_bind_text64(stmt, 1, text, key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string quotedKey(std::string_view key)
{
    constexpr size_t kShown = 80;
    std::string shown(key.substr(0, kShown));
    if (key.size() > kShown)
        shown += "...";
    return "'" + shown + "'";
}

// The check lists every bad cell on its own line; the log gets one line, so the start is enough.
std::string oneLine(std::string text)
{
    constexpr size_t kShown = 160;
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    if (text.size() > kShown)
        text = text.substr(0, kShown) + "...";
    return text;
}

bool execAll(sqlite3* db, Attempt& attempt)
{
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            attempt.fail(rc, sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

// Reading every page catches a file whose header is fine but whose contents are not, before
// the game reads half a save out of it.
bool quickCheck(sqlite3* db, Attempt& attempt)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    StmtHandle stmt(raw);
    if (rc != SQLITE_OK) {
        attempt.fail(rc, sqlite3_errmsg(db));
        return false;
    }
    rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) {
        attempt.fail(rc, sqlite3_errmsg(db));
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    const std::string verdict = text ? text : "";
    if (verdict != "ok") {
        attempt.fail(SQLITE_CORRUPT, "integrity check failed: " + oneLine(verdict));
        return false;
    }
    return true;
}

bool prepare(sqlite3* db, const char* sql, StmtHandle& out, Attempt& attempt)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    if (rc != SQLITE_OK) {
        attempt.fail(rc, sqlite3_errmsg(db));
        return false;
    }
    return true;
}

bool createSchema(sqlite3* db, Attempt& attempt)
{
    const int rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        attempt.fail(rc, sqlite3_errmsg(db));
        return false;
    }
    Connection& c = attempt.conn;
    return prepare(db, kSelect, c.select, attempt) && prepare(db, kUpsert, c.upsert, attempt)
        && prepare(db, kDelete, c.remove, attempt);
}

Attempt openConnection(const std::string& path)
{
    Attempt attempt;
    sqlite3* raw = nullptr;
    const int rc
        = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    attempt.conn.db.reset(raw);
    if (rc != SQLITE_OK) {
        attempt.fail(rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return attempt;
    }
    // A second copy of the game, or a tool looking at the file, holds locks only briefly.
    sqlite3_busy_timeout(raw, 2000);
    // Until the file is known to be good, closing must neither replay the journal into it nor
    // delete the journal: the journal may hold the latest progress and goes aside with the file.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (execAll(raw, attempt) && quickCheck(raw, attempt) && createSchema(raw, attempt))
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return attempt;
}

std::string asideName(const std::string& path)
{
    const std::string base = path + ".corrupt-" + std::to_string(std::time(nullptr));
    std::string name = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(name, ec) && n < 1000; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// A journal left next to a fresh file would be replayed into it, so it goes along with the
// main file or, failing that, away.
bool moveJournal(const std::string& from, const std::string& to, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::exists(from, ec))
        return true;
    std::filesystem::rename(from, to, ec);
    if (ec)
        std::filesystem::remove(from, ec);
    if (ec)
        error = from + ": " + ec.message();
    return !ec;
}

bool moveAside(const std::string& path, std::string& moved, std::string& error)
{
    moved = asideName(path);
    std::error_code ec;
    std::filesystem::rename(path, moved, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return moveJournal(path + "-wal", moved + "-wal", error)
        && moveJournal(path + "-shm", moved + "-shm", error);
}

using Value = std::variant<int, float>;

int bindValue(sqlite3_stmt* stmt, const Value& value)
{
    if (const int* i = std::get_if<int>(&value)) {
        const int rc = sqlite3_bind_int(stmt, 2, kKindInt);
        return rc == SQLITE_OK ? sqlite3_bind_int(stmt, 3, *i) : rc;
    }
    const int rc = sqlite3_bind_int(stmt, 2, kKindFloat);
    // A NaN binds as NULL, which getFloat turns back into NaN.
    return rc == SQLITE_OK ? sqlite3_bind_double(stmt, 3, std::get<float>(value)) : rc;
}

std::string quotedKeys(const KeyValueStore::Batch& batch)
{
    std::string keys;
    for (const KeyValueStore::Batch::Entry& entry : batch.entries()) {
        if (!keys.empty())
            keys += ", ";
        keys += quotedKey(entry.key);
    }
    return keys;
}

// What a misfit cell holds, in the log's words.
const char* cellName(int kind, int type)
{
    if (type == SQLITE_TEXT)
        return "text";
    if (type == SQLITE_BLOB)
        return "bytes";
    if (type == SQLITE_NULL)
        return "nothing";
    return kind == kKindFloat || type == SQLITE_FLOAT ? "a float" : "a whole number";
}

// A double beyond float (written by something else than this store) reads as the infinity on
// its side rather than through an undefined conversion.
float toFloat(double value)
{
    constexpr double kMost = std::numeric_limits<float>::max();
    if (value > kMost)
        return std::numeric_limits<float>::infinity();
    if (value < -kMost)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace

struct KeyValueStore::Impl {
    std::string path;
    Log* log = nullptr;
    Connection conn;
    bool persistent = false;
    std::set<std::string, std::less<>> reported;

    void report(const std::string& line) const
    {
        if (log)
            log->write(line);
    }
    void reportOnce(std::string_view key, const std::string& line)
    {
        std::string said(key);
        said += '\n';
        said += line;
        if (reported.insert(std::move(said)).second)
            report(line);
    }
    void reportMisfit(std::string_view key, const char* what, const char* belongs);
    bool ready() const { return conn.select != nullptr; }

    void start();
    void recover(const Attempt& damaged);
    void fallBackToMemory(const std::string& what);
    int find(std::string_view key);
    void write(sqlite3_stmt* stmt, int rc, const char* action, std::string_view key);

    int upsert(std::string_view key, const Value& value, std::string& error);
    void setValue(std::string_view key, const Value& value);
    bool commit(const KeyValueStore::Batch& batch);
    bool run(const char* sql, std::string& error);
    void rollBack();
};

void KeyValueStore::Impl::start()
{
    Attempt attempt = openConnection(path);
    if (attempt.ok()) {
        conn = std::move(attempt.conn);
        persistent = !path.empty() && path != kMemory;
        return;
    }
    // Closed first: the file is about to be renamed, and a fresh connection must not share
    // locks with this one.
    attempt.conn = {};
    if (meansDamagedFile(attempt.code) && path != kMemory)
        recover(attempt);
    else
        fallBackToMemory("save store " + path + " could not be opened (" + attempt.reason + ")");
}

// The damaged file is kept rather than deleted: it is the player's progress, and someone may
// be able to get it back.
void KeyValueStore::Impl::recover(const Attempt& damaged)
{
    const std::string what = "save store " + path + " was unreadable (" + damaged.reason + ")";
    std::string moved;
    std::string error;
    if (!moveAside(path, moved, error)) {
        fallBackToMemory(what + " and could not be moved aside (" + error + ")");
        return;
    }
    Attempt fresh = openConnection(path);
    if (!fresh.ok()) {
        fallBackToMemory(what + "; moved it to " + moved
            + ", but a fresh store could not be opened (" + fresh.reason + ")");
        return;
    }
    conn = std::move(fresh.conn);
    persistent = true;
    report(what + "; moved it to " + moved + " and started a fresh store");
}

void KeyValueStore::Impl::fallBackToMemory(const std::string& what)
{
    persistent = false;
    Attempt memory = openConnection(kMemory);
    if (!memory.ok()) {
        report(what + "; an in-memory store failed too (" + memory.reason
            + "), so nothing will be kept");
        return;
    }
    conn = std::move(memory.conn);
    report(what + "; keeping values in memory only, they will be lost when the game exits");
}

void KeyValueStore::Impl::reportMisfit(std::string_view key, const char* what, const char* belongs)
{
    std::string line = "save store ";
    line += path;
    line += ": key ";
    line += quotedKey(key);
    line += " holds ";
    line += what;
    line += " where ";
    line += belongs;
    line += " belongs; reading it as absent";
    reportOnce(key, line);
}

// Leaves the select statement on the row so the caller can read the value; the caller's
// StatementUse resets it.
int KeyValueStore::Impl::find(std::string_view key)
{
    sqlite3_stmt* stmt = conn.select.get();
    int rc = bindKey(stmt, key);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return sqlite3_column_int(stmt, 0);
    if (rc != SQLITE_DONE)
        report("save store " + path + ": could not read key " + quotedKey(key) + ": "
            + sqlite3_errmsg(conn.db.get()));
    return kAbsent;
}

void KeyValueStore::Impl::write(
    sqlite3_stmt* stmt, int rc, const char* action, std::string_view key)
{
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        report("save store " + path + ": could not " + action + " key " + quotedKey(key) + ": "
            + sqlite3_errmsg(conn.db.get()));
}

// Reads the error before the statement is reset, which may replace it.
int KeyValueStore::Impl::upsert(std::string_view key, const Value& value, std::string& error)
{
    sqlite3_stmt* stmt = conn.upsert.get();
    StatementUse use(stmt);
    int rc = bindKey(stmt, key);
    if (rc == SQLITE_OK)
        rc = bindValue(stmt, value);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        error = sqlite3_errmsg(conn.db.get());
    return rc;
}

void KeyValueStore::Impl::setValue(std::string_view key, const Value& value)
{
    if (!ready())
        return;
    std::string error;
    if (upsert(key, value, error) != SQLITE_DONE)
        report("save store " + path + ": could not write key " + quotedKey(key) + ": " + error);
}

bool KeyValueStore::Impl::run(const char* sql, std::string& error)
{
    sqlite3* db = conn.db.get();
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = sqlite3_errmsg(db);
    return false;
}

// Some failures end the transaction themselves; a rollback then has nothing to undo.
void KeyValueStore::Impl::rollBack()
{
    sqlite3* db = conn.db.get();
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// IMMEDIATE takes the write lock at the start, so a busy file fails the batch before any of it
// is written rather than at the commit.
bool KeyValueStore::Impl::commit(const KeyValueStore::Batch& batch)
{
    std::string error;
    bool written = run("BEGIN IMMEDIATE", error);
    for (size_t i = 0; written && i < batch.entries().size(); ++i) {
        const KeyValueStore::Batch::Entry& entry = batch.entries()[i];
        written = upsert(entry.key, entry.value, error) == SQLITE_DONE;
    }
    if (written)
        written = run("COMMIT", error);
    if (written)
        return true;
    rollBack();
    report("save store " + path + ": could not write keys " + quotedKeys(batch)
        + " together: " + error + "; none of them was written");
    return false;
}

KeyValueStore::KeyValueStore(const std::string& path, Log* log)
    : impl_(std::make_unique<Impl>())
{
    impl_->path = path;
    impl_->log = log;
    impl_->start();
}

KeyValueStore::~KeyValueStore() = default;

std::string KeyValueStore::fileIn(const std::string& dataDir)
{
    return dataDir + "/prefs.sqlite3";
}

int KeyValueStore::getInt(std::string_view key, int defaultValue) const
{
    if (!impl_->ready())
        return defaultValue;
    sqlite3_stmt* stmt = impl_->conn.select.get();
    StatementUse use(stmt);
    const int kind = impl_->find(key);
    if (kind == kAbsent)
        return defaultValue;
    const int type = sqlite3_column_type(stmt, 1);
    if (kind != kKindInt || type != SQLITE_INTEGER) {
        impl_->reportMisfit(key, cellName(kind, type), "a whole number");
        return defaultValue;
    }
    constexpr sqlite3_int64 kLowest = std::numeric_limits<int>::min();
    constexpr sqlite3_int64 kHighest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(sqlite3_column_int64(stmt, 1), kLowest, kHighest));
}

float KeyValueStore::getFloat(std::string_view key, float defaultValue) const
{
    if (!impl_->ready())
        return defaultValue;
    sqlite3_stmt* stmt = impl_->conn.select.get();
    StatementUse use(stmt);
    const int kind = impl_->find(key);
    if (kind == kAbsent)
        return defaultValue;
    const int type = sqlite3_column_type(stmt, 1);
    if (kind == kKindFloat && type == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    if (kind != kKindFloat || (type != SQLITE_FLOAT && type != SQLITE_INTEGER)) {
        impl_->reportMisfit(key, cellName(kind, type), "a float");
        return defaultValue;
    }
    return toFloat(sqlite3_column_double(stmt, 1));
}

void KeyValueStore::reportOnce(std::string_view key, const std::string& line) const
{
    impl_->reportOnce(key, line);
}

bool KeyValueStore::hasKey(std::string_view key) const
{
    if (!impl_->ready())
        return false;
    StatementUse use(impl_->conn.select.get());
    return impl_->find(key) != kAbsent;
}

void KeyValueStore::setInt(std::string_view key, int value)
{
    ++revision_;
    impl_->setValue(key, value);
}

void KeyValueStore::setFloat(std::string_view key, float value)
{
    ++revision_;
    impl_->setValue(key, value);
}

void KeyValueStore::deleteKey(std::string_view key)
{
    ++revision_;
    if (!impl_->ready())
        return;
    sqlite3_stmt* stmt = impl_->conn.remove.get();
    StatementUse use(stmt);
    impl_->write(stmt, bindKey(stmt, key), "delete", key);
}

bool KeyValueStore::write(const Batch& batch)
{
    ++revision_;
    if (!impl_->ready())
        return false;
    return batch.empty() || impl_->commit(batch);
}

void KeyValueStore::flush()
{
    if (!impl_->ready())
        return;
    sqlite3* db = impl_->conn.db.get();
    if (sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
        impl_->report("save store " + impl_->path + ": checkpoint failed: " + sqlite3_errmsg(db));
}

bool KeyValueStore::persistent() const
{
    return impl_->persistent;
}
