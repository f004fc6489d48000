#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

namespace {

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;

const char* const kMemory = ":memory:";

// Opening may wait this long for another program's lock: the start is no frame. Once open, no
// write waits at all.
constexpr int kOpeningBusyMillis = 500;
// Below this much free space on the store's disk the next commits may fail.
constexpr std::uintmax_t kLeastFreeBytes = 256 * 1024;

// WITHOUT ROWID: the key is the only lookup, so the table is a single b-tree keyed by it.
// `value` has no declared type so an int stays an integer and a float an 8-byte real.
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS kv("
                                 " key TEXT PRIMARY KEY NOT NULL,"
                                 " kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
                                 " value"
                                 ") WITHOUT ROWID";
const char* const kHasTable = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kv'";
const char* const kSelectAll = "SELECT key, kind, value FROM kv";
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
    StmtHandle upsert;
    StmtHandle remove;
};

using Value = std::variant<int, float>;

// One stored cell as the file holds it: the kind the store wrote, and what SQLite found.
struct Cell {
    int kind = kKindInt;
    int type = SQLITE_INTEGER;
    sqlite3_int64 whole = 0;
    double real = 0.0;
};

using Cells = std::map<std::string, Cell, std::less<>>;

Cell cellOf(const Value& value)
{
    Cell cell;
    if (const int* i = std::get_if<int>(&value)) {
        cell.whole = *i;
        return cell;
    }
    const float f = std::get<float>(value);
    cell.kind = kKindFloat;
    // A NaN is stored as NULL, and NULL reads back as NaN.
    cell.type = f != f ? SQLITE_NULL : SQLITE_FLOAT;
    cell.real = f;
    return cell;
}

// A change to one key: a value, or nothing for a removal.
struct Op {
    std::string key;
    std::optional<Value> value;
};

enum class Verdict {
    Good,
    // The bytes or the table are not a store of this game: move the file aside.
    Damaged,
    // The surroundings (permissions, a missing folder, a full disk): moving it would not help.
    Unusable,
};

struct Attempt {
    Connection conn;
    Cells cells;
    Verdict verdict = Verdict::Good;
    std::string reason;

    bool ok() const { return verdict == Verdict::Good; }
    void fail(Verdict why, std::string text)
    {
        verdict = why;
        reason = std::move(text);
    }
};

// Only these codes say the bytes of the file are bad.
Verdict verdictOf(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Verdict::Damaged
                                                                 : Verdict::Unusable;
}

// Resets on scope exit so no statement keeps a transaction open or points at a key buffer that
// belonged to the caller.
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

bool exec(sqlite3* db, const char* sql, Attempt& attempt, Verdict onFailure)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    attempt.fail(
        onFailure == Verdict::Damaged ? Verdict::Damaged : verdictOf(rc), sqlite3_errmsg(db));
    return false;
}

bool journalled(sqlite3* db, Attempt& attempt)
{
    return exec(db, "PRAGMA journal_mode=WAL", attempt, Verdict::Unusable)
        && exec(db, "PRAGMA synchronous=FULL", attempt, Verdict::Unusable);
}

// Reading every page catches a file whose header is fine but whose contents are not, before
// the game reads half a save out of it.
bool quickCheck(sqlite3* db, Attempt& attempt)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    StmtHandle stmt(raw);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW) {
        attempt.fail(verdictOf(rc), sqlite3_errmsg(db));
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    const std::string verdict = text ? text : "";
    if (verdict != "ok") {
        attempt.fail(Verdict::Damaged, "integrity check failed: " + oneLine(verdict));
        return false;
    }
    return true;
}

// A statement of ours that the table refuses means the table is not ours: damaged.
bool prepare(sqlite3* db, const char* sql, StmtHandle& out, Attempt& attempt)
{
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    if (rc == SQLITE_OK)
        return true;
    const bool shape = (rc & 0xff) == SQLITE_ERROR;
    std::string why = sqlite3_errmsg(db);
    attempt.fail(shape ? Verdict::Damaged : verdictOf(rc),
        shape ? "its table kv has another shape (" + why + ")" : why);
    return false;
}

bool hasTable(sqlite3* db, Attempt& attempt)
{
    StmtHandle stmt;
    if (!prepare(db, kHasTable, stmt, attempt))
        return false;
    return sqlite3_step(stmt.get()) == SQLITE_ROW;
}

Cell cellAt(sqlite3_stmt* stmt)
{
    Cell cell;
    cell.kind = sqlite3_column_int(stmt, 1);
    cell.type = sqlite3_column_type(stmt, 2);
    cell.whole = sqlite3_column_int64(stmt, 2);
    cell.real = sqlite3_column_double(stmt, 2);
    return cell;
}

bool readAll(sqlite3* db, Attempt& attempt)
{
    StmtHandle stmt;
    if (!prepare(db, kSelectAll, stmt, attempt))
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto* key = static_cast<const char*>(sqlite3_column_blob(stmt.get(), 0));
        const int size = sqlite3_column_bytes(stmt.get(), 0);
        attempt.cells[std::string(key ? key : "", static_cast<size_t>(size))] = cellAt(stmt.get());
    }
    if (rc == SQLITE_DONE)
        return true;
    attempt.fail(verdictOf(rc), sqlite3_errmsg(db));
    return false;
}

// An existing table is only read here: creating it is a write, and a store someone else holds
// locked can still be read.
bool schema(sqlite3* db, Attempt& attempt)
{
    const bool existing = hasTable(db, attempt);
    if (!attempt.ok())
        return false;
    if (!existing && !exec(db, kCreateTable, attempt, Verdict::Unusable))
        return false;
    Connection& c = attempt.conn;
    return readAll(db, attempt) && prepare(db, kUpsert, c.upsert, attempt)
        && prepare(db, kDelete, c.remove, attempt);
}

// A relative path that starts with "file:" would be read as a URI by an SQLite built to take
// them; an absolute path never is.
std::string plainFileName(const std::string& path)
{
    if (path == kMemory)
        return path;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? "./" + path : absolute.string();
}

// The store's own URI for reading a file nobody may change while the game runs: every byte of
// the name but letters, digits, '/', '-', '.' and '_' is percent-encoded, so nothing of the
// player's folder name is read as a URI parameter.
std::string immutableUri(const std::string& path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : plainFileName(path)) {
        const bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    uri += "?immutable=1";
    return uri;
}

Attempt openConnection(const std::string& path)
{
    Attempt attempt;
    sqlite3* raw = nullptr;
    const std::string file = plainFileName(path);
    const int rc
        = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    attempt.conn.db.reset(raw);
    if (rc != SQLITE_OK) {
        attempt.fail(verdictOf(rc), raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return attempt;
    }
    sqlite3_busy_timeout(raw, kOpeningBusyMillis);
    // Until the file is known to be good, closing must neither replay the journal into it nor
    // delete the journal: the journal may hold the latest progress and goes aside with the file.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The check comes first: switching a file of the older journal's format to WAL writes its
    // header, and a damaged file must go aside as it was.
    if (quickCheck(raw, attempt) && journalled(raw, attempt) && schema(raw, attempt))
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return attempt;
}

// Why a good store cannot be written, or empty when it can. Taking the write lock and letting
// it go writes nothing.
std::string unwritable(sqlite3* db)
{
    if (sqlite3_db_readonly(db, "main") == 1)
        return "is read-only";
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int rc = sqlite3_extended_errcode(db);
        std::string why = (rc & 0xff) == SQLITE_BUSY
            ? "is locked by another program (another copy of the game?)"
            : std::string("cannot be written (") + sqlite3_errmsg(db) + ")";
        return why;
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return "";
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

// Runs on the store's thread only.
bool apply(Connection& conn, const Op& op, std::string& error)
{
    sqlite3_stmt* stmt = op.value ? conn.upsert.get() : conn.remove.get();
    StatementUse use(stmt);
    int rc = bindKey(stmt, op.key);
    if (rc == SQLITE_OK && op.value)
        rc = bindValue(stmt, *op.value);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return true;
    // Read before the statement is reset, which may replace it.
    error = sqlite3_errmsg(conn.db.get());
    return false;
}

bool run(sqlite3* db, const char* sql, std::string& error)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    error = sqlite3_errmsg(db);
    return false;
}

// IMMEDIATE takes the write lock at the start, so a busy file fails the transaction before any
// of it is written rather than at the commit. Some failures end the transaction themselves; a
// rollback then has nothing to undo.
bool commit(Connection& conn, const std::vector<Op>& ops, std::string& error)
{
    sqlite3* db = conn.db.get();
    bool written = run(db, "BEGIN IMMEDIATE", error);
    for (size_t i = 0; written && i < ops.size(); ++i)
        written = apply(conn, ops[i], error);
    if (written)
        written = run(db, "COMMIT", error);
    if (!written && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return written;
}

// What a misfit cell holds, in the log's words.
const char* cellName(const Cell& cell)
{
    if (cell.type == SQLITE_TEXT)
        return "text";
    if (cell.type == SQLITE_BLOB)
        return "bytes";
    if (cell.type == SQLITE_NULL)
        return "nothing";
    return cell.kind == kKindFloat || cell.type == SQLITE_FLOAT ? "a float" : "a whole number";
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

std::string describe(const std::vector<Op>& ops)
{
    if (ops.size() == 1)
        return std::string(ops[0].value ? "write" : "delete") + " key " + quotedKey(ops[0].key);
    std::string keys;
    for (const Op& op : ops) {
        if (!keys.empty())
            keys += ", ";
        keys += quotedKey(op.key);
    }
    return "write keys " + keys + " together";
}

std::vector<Op> opsOf(const KeyValueStore::Batch& batch)
{
    std::vector<Op> ops;
    for (const KeyValueStore::Batch::Entry& entry : batch.entries())
        ops.push_back({entry.key, entry.value});
    return ops;
}

} // namespace

// The store's thread commits jobs in the order they were asked; the main thread keeps the
// values and learns of each commit when it next looks (the log is the main thread's).
struct KeyValueStore::Impl {
    struct Job {
        Ticket ticket = 0;
        std::vector<Op> ops;
        // A checkpoint of the journal instead of ops.
        bool checkpoint = false;
    };
    struct Done {
        Ticket ticket = 0;
        bool ok = true;
        std::string error;
    };

    std::string path;
    Log* log = nullptr;
    bool persistent = false;
    std::set<std::string, std::less<>> reported;

    // Main thread only: the values committed, and the jobs asked and not yet heard back from.
    Cells cells;
    std::deque<Job> underWay;
    Ticket lastTicket = 0;
    Ticket lastSettled = 0;
    std::set<Ticket> failures;

    // The store's thread and what it shares; conn is the thread's alone once it runs.
    Connection conn;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;
    std::deque<Job> queue;
    std::vector<Done> done;
    bool stopping = false;
    std::thread worker;

    ~Impl() { stop(); }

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
    void reportMisfit(std::string_view key, const Cell& cell, const char* belongs);

    void start();
    void keep(Attempt&& attempt);
    void recover(const Attempt& damaged);
    void fallBackToMemory(const std::string& what);
    bool readOnly(const std::string& why);
    void checkFreeSpace();

    std::optional<Cell> find(std::string_view key) const;
    Ticket ask(Job job);
    void collect();
    void settle(const Job& job, const Done& result);
    bool wait(Ticket ticket);
    void serve();
    void stop();
};

void KeyValueStore::Impl::start()
{
    Attempt attempt = openConnection(path);
    if (attempt.ok()) {
        keep(std::move(attempt));
        return;
    }
    // Closed first: the file is about to be renamed, and a fresh connection must not share
    // locks with this one.
    attempt.conn = {};
    if (attempt.verdict == Verdict::Damaged && path != kMemory)
        recover(attempt);
    else if (!readOnly(attempt.reason))
        fallBackToMemory("save store " + path + " could not be opened (" + attempt.reason + ")");
}

// A store in a folder the game may not write (its journal cannot be made there) can still be
// read: the game then plays with the player's progress rather than a fresh one.
bool KeyValueStore::Impl::readOnly(const std::string& why)
{
    std::error_code ec;
    if (path == kMemory || !std::filesystem::is_regular_file(path, ec))
        return false;
    sqlite3* raw = nullptr;
    // Without a journal beside it SQLite reads a WAL store only as immutable.
    const int rc = sqlite3_open_v2(
        immutableUri(path).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    const DbHandle db(raw);
    Attempt attempt;
    if (rc != SQLITE_OK || !quickCheck(raw, attempt) || !readAll(raw, attempt))
        return false;
    cells = std::move(attempt.cells);
    report("save store " + path + " cannot be written (" + why
        + "): the game goes on with what it holds, but nothing it writes will be kept");
    return true;
}

void KeyValueStore::Impl::keep(Attempt&& attempt)
{
    cells = std::move(attempt.cells);
    const std::string why = unwritable(attempt.conn.db.get());
    if (!why.empty()) {
        report("save store " + path + " " + why
            + ": the game goes on with what it holds, but nothing it writes will be kept");
        return;
    }
    sqlite3_busy_timeout(attempt.conn.db.get(), 0);
    conn = std::move(attempt.conn);
    persistent = path != kMemory;
    if (persistent)
        checkFreeSpace();
    worker = std::thread([this] { serve(); });
}

// A full disk fails each commit; said once at the start, the player knows why progress is lost.
void KeyValueStore::Impl::checkFreeSpace()
{
    std::error_code ec;
    const std::filesystem::space_info space
        = std::filesystem::space(std::filesystem::absolute(path, ec).parent_path(), ec);
    if (ec || space.available >= kLeastFreeBytes)
        return;
    report("save store " + path + ": its disk has only " + std::to_string(space.available / 1024)
        + " KiB free, so progress may not be kept");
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
    report(what + "; moved it to " + moved + " and started a fresh store");
    keep(std::move(fresh));
}

void KeyValueStore::Impl::fallBackToMemory(const std::string& what)
{
    persistent = false;
    report(what + "; keeping values in memory only, they will be lost when the game exits");
}

void KeyValueStore::Impl::reportMisfit(std::string_view key, const Cell& cell, const char* belongs)
{
    std::string line = "save store ";
    line += path;
    line += ": key ";
    line += quotedKey(key);
    line += " holds ";
    line += cellName(cell);
    line += " where ";
    line += belongs;
    line += " belongs; reading it as absent";
    reportOnce(key, line);
}

// The newest value asked for the key wins: the jobs under way, latest first, then the cells.
std::optional<Cell> KeyValueStore::Impl::find(std::string_view key) const
{
    for (auto job = underWay.rbegin(); job != underWay.rend(); ++job)
        for (auto op = job->ops.rbegin(); op != job->ops.rend(); ++op)
            if (op->key == key)
                return op->value ? std::optional<Cell>(cellOf(*op->value)) : std::nullopt;
    const auto it = cells.find(key);
    return it == cells.end() ? std::nullopt : std::optional<Cell>(it->second);
}

KeyValueStore::Ticket KeyValueStore::Impl::ask(Job job)
{
    job.ticket = ++lastTicket;
    const Ticket ticket = job.ticket;
    if (!worker.joinable()) {
        // Kept in memory only: taken at once.
        settle(job, Done {ticket, true, {}});
        return ticket;
    }
    underWay.push_back(job);
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(job));
    }
    wake.notify_one();
    return ticket;
}

void KeyValueStore::Impl::settle(const Job& job, const Done& result)
{
    lastSettled = result.ticket;
    if (!result.ok) {
        failures.insert(result.ticket);
        const bool batch = job.ops.size() > 1;
        report("save store " + path + ": could not " + describe(job.ops) + ": " + result.error
            + (batch ? "; none of them was written" : ""));
        return;
    }
    for (const Op& op : job.ops) {
        if (op.value)
            cells[op.key] = cellOf(*op.value);
        else if (auto it = cells.find(op.key); it != cells.end())
            cells.erase(it);
    }
}

void KeyValueStore::Impl::collect()
{
    std::vector<Done> heard;
    {
        std::lock_guard lock(mutex);
        heard.swap(done);
    }
    // Jobs end in the order they were asked.
    for (const Done& result : heard) {
        const Job job = std::move(underWay.front());
        underWay.pop_front();
        settle(job, result);
    }
}

bool KeyValueStore::Impl::wait(Ticket ticket)
{
    if (worker.joinable() && ticket > lastSettled) {
        std::unique_lock lock(mutex);
        settled.wait(lock, [&] {
            return std::any_of(
                done.begin(), done.end(), [&](const Done& d) { return d.ticket >= ticket; });
        });
    }
    collect();
    return failures.count(ticket) == 0;
}

void KeyValueStore::Impl::serve()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            job = std::move(queue.front());
            queue.pop_front();
        }
        Done result {job.ticket, true, {}};
        if (job.checkpoint)
            result.ok = run(conn.db.get(), "PRAGMA wal_checkpoint(TRUNCATE)", result.error);
        else
            result.ok = commit(conn, job.ops, result.error);
        {
            std::lock_guard lock(mutex);
            done.push_back(std::move(result));
        }
        settled.notify_all();
    }
}

// The store's thread finishes every job asked before it ends.
void KeyValueStore::Impl::stop()
{
    if (!worker.joinable())
        return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    worker.join();
    collect();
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
    const std::optional<Cell> cell = impl_->find(key);
    if (!cell)
        return defaultValue;
    if (cell->kind != kKindInt || cell->type != SQLITE_INTEGER) {
        impl_->reportMisfit(key, *cell, "a whole number");
        return defaultValue;
    }
    constexpr sqlite3_int64 kLowest = std::numeric_limits<int>::min();
    constexpr sqlite3_int64 kHighest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(cell->whole, kLowest, kHighest));
}

float KeyValueStore::getFloat(std::string_view key, float defaultValue) const
{
    const std::optional<Cell> cell = impl_->find(key);
    if (!cell)
        return defaultValue;
    if (cell->kind == kKindFloat && cell->type == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    if (cell->kind != kKindFloat || (cell->type != SQLITE_FLOAT && cell->type != SQLITE_INTEGER)) {
        impl_->reportMisfit(key, *cell, "a float");
        return defaultValue;
    }
    return cell->type == SQLITE_INTEGER ? static_cast<float>(cell->whole) : toFloat(cell->real);
}

bool KeyValueStore::hasKey(std::string_view key) const
{
    return impl_->find(key).has_value();
}

KeyValueStore::Batch KeyValueStore::snapshot() const
{
    std::set<std::string, std::less<>> keys;
    for (const auto& [key, cell] : impl_->cells)
        keys.insert(key);
    for (const Impl::Job& job : impl_->underWay)
        for (const Op& op : job.ops)
            keys.insert(op.key);
    Batch all;
    for (const std::string& key : keys) {
        const std::optional<Cell> cell = impl_->find(key);
        if (!cell)
            continue;
        if (cell->kind == kKindInt && cell->type == SQLITE_INTEGER)
            all.setInt(key, getInt(key, 0));
        else if (cell->kind == kKindFloat
            && (cell->type == SQLITE_FLOAT || cell->type == SQLITE_INTEGER
                || cell->type == SQLITE_NULL))
            all.setFloat(key, getFloat(key, 0.0f));
    }
    return all;
}

void KeyValueStore::setInt(std::string_view key, int value)
{
    ++revision_;
    impl_->wait(impl_->ask({0, {{std::string(key), value}}, false}));
}

void KeyValueStore::setFloat(std::string_view key, float value)
{
    ++revision_;
    impl_->wait(impl_->ask({0, {{std::string(key), value}}, false}));
}

void KeyValueStore::deleteKey(std::string_view key)
{
    ++revision_;
    impl_->wait(impl_->ask({0, {{std::string(key), std::nullopt}}, false}));
}

bool KeyValueStore::write(const Batch& batch)
{
    ++revision_;
    return batch.empty() || impl_->wait(impl_->ask({0, opsOf(batch), false}));
}

KeyValueStore::Ticket KeyValueStore::writeLater(const Batch& batch)
{
    ++revision_;
    return impl_->ask({0, opsOf(batch), false});
}

bool KeyValueStore::committed(Ticket ticket)
{
    impl_->collect();
    return ticket <= impl_->lastSettled && impl_->failures.count(ticket) == 0;
}

bool KeyValueStore::failed(Ticket ticket)
{
    impl_->collect();
    return impl_->failures.count(ticket) != 0;
}

void KeyValueStore::waitForWrites()
{
    if (impl_->lastTicket > impl_->lastSettled)
        impl_->wait(impl_->lastTicket);
}

void KeyValueStore::flush()
{
    if (!impl_->worker.joinable())
        return;
    const Ticket ticket = impl_->ask({0, {}, true});
    impl_->wait(ticket);
}

bool KeyValueStore::persistent() const
{
    return impl_->persistent;
}

void KeyValueStore::reportOnce(std::string_view key, const std::string& line) const
{
    impl_->reportOnce(key, line);
}
