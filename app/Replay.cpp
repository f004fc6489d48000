/*
 * Turns a recorded run into lines of text and back. Writing puts the header, seed and stage first,
 * then the optional random state and clock, the store, and the frames as differences from the
 * frame before, closed by a count. Reading fills one Replay line by line and gives it out only if
 * every line up to the end line was accepted. Both directions go through the same table of event
 * names and fields, so what one writes the other expects. A replay that was read can then set an
 * engine's clock and random source to where the run began.
 */
#include "app/Replay.h"

#include "core/LabelText.h"
#include "engine/input/Key.h"
#include "engine/input/Pad.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <variant>

namespace {

using Kind = InputEvent::Kind;

// What each kind of call carries after its name, in this order.
enum class Fields { None, Key, PointerMove, MouseButton, Value, Finger, PadButton, PadAxis };

// The name is the word that stands in the file, so changing one makes replays already written with
// it unreadable.
struct KindName {
    Kind kind;
    std::string_view name;
    Fields fields;
};

constexpr std::array kKinds {
    KindName {Kind::Key, "key", Fields::Key},
    KindName {Kind::MouseMove, "mouse-move", Fields::PointerMove},
    KindName {Kind::MouseButton, "mouse-button", Fields::MouseButton},
    KindName {Kind::Wheel, "wheel", Fields::Value},
    KindName {Kind::FingerDown, "finger-down", Fields::Finger},
    KindName {Kind::FingerMove, "finger-move", Fields::Finger},
    KindName {Kind::FingerUp, "finger-up", Fields::Finger},
    KindName {Kind::PadButton, "pad-button", Fields::PadButton},
    KindName {Kind::PadAxis, "pad-axis", Fields::PadAxis},
    KindName {Kind::PadRemoved, "pad-removed", Fields::None},
    KindName {Kind::ReleaseAll, "release-all", Fields::None},
};

// The kind must have a row in kKinds: the search result is dereferenced without a check, so a new
// kind of event needs its row before it can be recorded.
const KindName& nameOf(Kind kind)
{
    return *std::find_if(
        kKinds.begin(), kKinds.end(), [&](const KindName& k) { return k.kind == kind; });
}

// Null for an unknown word, since here the name comes from a file; frameEntry then refuses the
// line.
const KindName* kindNamed(std::string_view name)
{
    const auto it = std::find_if(
        kKinds.begin(), kKinds.end(), [&](const KindName& k) { return k.name == name; });
    return it == kKinds.end() ? nullptr : &*it;
}

// The fewest digits that read back to the same float.
void put(std::string& out, float v)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    // Each put and putInt brings its own leading space, so callers string values together without
    // separators.
    out += ' ';
    out.append(text, end);
}

void put(std::string& out, double v)
{
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so the buffer holds any value and `ec` needs no look.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    out += ' ';
    out.append(text, end);
}

template <class Int>
void putInt(std::string& out, Int v)
{
    out += ' ';
    out += std::to_string(v);
}

// Appends to a line that already holds the frame's number. Button 1 pressed at (10, 20) in frame 7
// makes "7 mouse-button 1 1 10 20". The order within each case must stay the one readFields takes.
void putEvent(std::string& out, const InputEvent& e)
{
    const KindName& k = nameOf(e.kind);
    out += ' ';
    out += k.name;
    switch (k.fields) {
    case Fields::None:
        break;
    case Fields::Key:
        out += ' ';
        // A key goes by its name, which keyFromName turns back; pad buttons and axes go by number.
        out += keyName(static_cast<Key>(e.code));
        putInt(out, e.down ? 1 : 0);
        break;
    case Fields::PadButton:
        putInt(out, e.code);
        putInt(out, e.down ? 1 : 0);
        break;
    case Fields::PointerMove:
        put(out, e.position.x);
        put(out, e.position.y);
        put(out, e.delta.x);
        put(out, e.delta.y);
        break;
    case Fields::MouseButton:
        putInt(out, e.code);
        putInt(out, e.down ? 1 : 0);
        put(out, e.position.x);
        put(out, e.position.y);
        break;
    case Fields::Value:
        put(out, e.value);
        break;
    case Fields::Finger:
        putInt(out, e.id);
        put(out, e.position.x);
        put(out, e.position.y);
        break;
    case Fields::PadAxis:
        putInt(out, e.code);
        put(out, e.value);
        break;
    }
}

// The words of one line, read one by one; each read is false once a word is not what it should
// be, or missing.
class Words {
public:
    // The words are views into the line, so the text behind it has to outlive this object.
    explicit Words(std::string_view line)
    {
        size_t at = 0;
        while (at < line.size()) {
            // Without a further space the search gives npos, which min turns into the line's size;
            // `at` then passes the end and the loop stops.
            const size_t end = std::min(line.find(' ', at), line.size());
            // Two spaces in a row give an empty piece, which is dropped: "3  key" is two words.
            if (end > at)
                words_.push_back(line.substr(at, end - at));
            at = end + 1;
        }
    }

    bool empty() const { return words_.empty(); }
    bool done() const { return next_ == words_.size(); }
    std::string_view peek() const { return done() ? std::string_view() : words_[next_]; }

    bool word(std::string_view& out)
    {
        if (done())
            return false;
        out = words_[next_++];
        return true;
    }

    // A float is finite, but where `anyFloat` says (a damaged store's value is kept as it is).
    template <class T>
    bool number(T& out, bool anyFloat = false)
    {
        std::string_view w;
        if (!word(w))
            return false;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
        // The whole word must be used up: "12x" stops at the x and "3.5" read as an int stops at
        // the point, so both are refused, as is a number too large for T.
        if (ec != std::errc() || end != w.data() + w.size())
            return false;
        // from_chars also takes "inf" and "nan", which would otherwise get into frame lengths and
        // positions.
        if constexpr (std::is_floating_point_v<T>)
            return anyFloat || std::isfinite(out);
        return true;
    }

    bool flag(bool& out)
    {
        // Only 0 and 1 pass, and `out` is left alone otherwise.
        int v = 0;
        if (!number(v) || (v != 0 && v != 1))
            return false;
        out = v == 1;
        return true;
    }

    bool inRange(int& out, int count) { return number(out) && out >= 0 && out < count; }

    bool point(glm::vec2& out) { return number(out.x) && number(out.y); }

private:
    std::vector<std::string_view> words_;
    size_t next_ = 0;
};

// Mirrors putEvent field by field. Words left over are not noticed here; frameLine asks for done()
// after the event is read.
bool readFields(Words& w, Fields fields, InputEvent& e)
{
    switch (fields) {
    case Fields::None:
        return true;
    case Fields::Key: {
        std::string_view name;
        if (!w.word(name))
            return false;
        const std::optional<Key> key = keyFromName(name);
        // The 0 for an unknown name never gets into a replay, because the next line then returns
        // false and the event is dropped.
        e.code = key ? static_cast<int>(*key) : 0;
        return key && w.flag(e.down);
    }
    case Fields::PadButton:
        return w.inRange(e.code, static_cast<int>(PadButton::Count)) && w.flag(e.down);
    case Fields::PointerMove:
        return w.point(e.position) && w.point(e.delta);
    case Fields::MouseButton:
        return w.number(e.code) && w.flag(e.down) && w.point(e.position);
    case Fields::Value:
        return w.number(e.value);
    case Fields::Finger:
        return w.number(e.id) && w.point(e.position);
    case Fields::PadAxis:
        return w.inRange(e.code, static_cast<int>(PadAxis::Count)) && w.number(e.value);
    }
    return false;
}

// Reads the lines in order, the reason of the first one refused kept with its number.
class Reader {
public:
    // Name and error are held by reference and the text as a view, so a Reader must not outlast
    // the call that gave them.
    Reader(std::string_view text, const std::string& name, std::string& error)
        : text_(text)
        , name_(name)
        , error_(error)
    { }

    std::optional<Replay> read()
    {
        std::string_view line;
        if (!nextLine(line)) {
            lineNumber_ = 1;
            return refuse("not a replay (the file is empty)");
        }
        if (!header(line))
            return refuse(reason_);
        bool ended = false;
        while (nextLine(line)) {
            // Tested before blank lines are skipped, so even an empty line after the end line is
            // refused. The newline that closes the end line itself starts no new line.
            if (ended)
                return refuse("a line after the end line");
            Words w(line);
            if (w.empty())
                continue;
            // A reason set further down is the more exact one and wins; without it the line itself
            // is quoted.
            if (!readLine(line, w, ended))
                return refuse(
                    reason_.empty() ? "not a replay line: \"" + std::string(line) + "\"" : reason_);
        }
        if (!ended) {
            // The missing end line is reported one past the last line read, where it should have
            // stood.
            ++lineNumber_;
            return refuse("the replay is cut short (no end line)");
        }
        return std::move(replay_);
    }

private:
    bool nextLine(std::string_view& line)
    {
        if (at_ >= text_.size())
            return false;
        const size_t end = std::min(text_.find('\n', at_), text_.size());
        line = text_.substr(at_, end - at_);
        // Past the last line, with or without a closing newline, `at_` is at or beyond the size
        // and the next call returns false.
        at_ = end + 1;
        ++lineNumber_;
        return true;
    }

    bool header(std::string_view line)
    {
        Words w(line);
        std::string_view magic;
        int version = 0;
        if (!w.word(magic) || magic != Replay::kMagic || !w.number(version) || !w.done()) {
            reason_ = "not a replay (its first line is not \"longshot-replay <version>\")";
            return false;
        }
        // Only the exact current version is read; nothing is converted, so a change to the lines'
        // form needs a new kVersion.
        if (version != Replay::kVersion) {
            reason_ = "replay format version " + std::to_string(version)
                + ", this game plays version " + std::to_string(Replay::kVersion);
            return false;
        }
        return true;
    }

    // The state is the rest of the line, as the random source reads it.
    bool randomLine(std::string_view line)
    {
        // Cut from the raw line because the state may hold spaces of its own. With no space at all
        // this is an empty view instead of an out-of-range substr.
        const std::string_view state = line.substr(std::min(line.find(' '), line.size()));
        // Tried on a throwaway source first, so that startAsRecorded can count on a state from a
        // file being accepted.
        Random check;
        if (!replay_.frames.empty() || !check.setState(state)) {
            reason_ = "not a random source's state";
            return false;
        }
        // The blanks after the word are dropped, since text() writes its own space and the state
        // should come back unchanged.
        replay_.random
            = std::string(state.substr(std::min(state.find_first_not_of(' '), state.size())));
        return true;
    }

    // The numbers stand in the order text() writes them. They go into a local state first, so the
    // replay gets a clock only from a line read whole, and only before the first frame.
    bool clockLine(Words& w)
    {
        std::string_view name;
        GameTime::State c;
        w.word(name);
        const bool read = replay_.frames.empty() && w.number(c.time) && w.number(c.unscaledTime)
            && w.number(c.fixedTime) && w.number(c.deltaTime) && w.number(c.stepBacklog)
            && w.number(c.timeScale) && w.number(c.fixedDeltaTime) && w.flag(c.paused)
            && w.number(c.targetFrameRate) && w.done();
        if (read)
            replay_.clock = c;
        return read;
    }

    bool readLine(std::string_view line, Words& w, bool& ended)
    {
        // Looked at without being taken, because storeLine and frameLine read the first word
        // themselves.
        const std::string_view first = w.peek();
        if (first == "int" || first == "float")
            return storeLine(w);
        if (first == "random")
            return randomLine(line);
        if (first == "clock")
            return clockLine(w);
        // Whatever is no known word is tried as a frame line, where a first word that is not a
        // number fails.
        if (first != "seed" && first != "stage" && first != "end")
            return frameLine(w);
        std::string_view name;
        w.word(name);
        if (name == "seed") {
            sawSeed_ = w.number(replay_.seed) && w.done();
            return sawSeed_;
        }
        if (name == "stage")
            return stage(w);
        // One result serves twice: a good end line is both accepted and the close of the replay.
        ended = end(w);
        return ended;
    }

    bool stage(Words& w)
    {
        if (!w.number(replay_.stage) || !w.done())
            return false;
        sawStage_ = true;
        if (replay_.stage >= 0 && replay_.stage < LabelText::kStageCount)
            return true;
        // Gives its own reason, as the line is well formed and only its value is out of range.
        reason_ = "stage " + std::to_string(replay_.stage) + " is not one of the game's 0-"
            + std::to_string(LabelText::kStageCount - 1);
        return false;
    }

    bool storeLine(Words& w)
    {
        std::string_view type, key;
        // Store lines have to come before the frames, since the store is what the run started
        // from.
        if (!replay_.frames.empty() || !w.word(type) || !w.word(key))
            return false;
        if (type == "int") {
            int v = 0;
            if (!w.number(v))
                return false;
            replay_.store.setInt(key, v);
        } else {
            float v = 0;
            if (!w.number(v, true))
                return false;
            replay_.store.setFloat(key, v);
        }
        // The entry is already stored when a surplus word is found, which does no harm: the
        // refusal drops the whole replay.
        return w.done();
    }

    bool frameLine(Words& w)
    {
        long frame = 0;
        std::string_view what;
        // Frame numbers may repeat, one line for each entry, but not go back. `lastFrame_` starts
        // at 0, so negative numbers fail too.
        if (!w.number(frame) || frame < lastFrame_ || !w.word(what))
            return false;
        if (!sawSeed_ || !sawStage_) {
            reason_ = "a frame before the seed and the stage";
            return false;
        }
        lastFrame_ = frame;
        // The order matters: frameAt first grows the list to end at `frame`, so that back() is the
        // frame this line is about.
        return frameAt(frame) && frameEntry(w, what, replay_.frames.back()) && w.done();
    }

    // Frames without a line of their own are as long and as large as the one before.
    bool frameAt(long frame)
    {
        if (replay_.frames.empty() && frame != 0) {
            reason_ = "frame 0 has no length and screen size";
            return false;
        }
        // With frames 0 to 2 read and a line for frame 5, frames 3, 4 and 5 are added as copies of
        // frame 2. That is complete by then, because no later line may go back to it.
        while (static_cast<long>(replay_.frames.size()) <= frame) {
            Replay::Frame next = replay_.frames.empty() ? Replay::Frame {} : replay_.frames.back();
            // Only length and screen size carry over; keeping the events would play the same input
            // again in each filled frame.
            next.events.clear();
            replay_.frames.push_back(std::move(next));
        }
        return true;
    }

    static bool frameEntry(Words& w, std::string_view what, Replay::Frame& frame)
    {
        // Zero or negative lengths are refused, so time moves forward in each frame.
        if (what == "seconds")
            return w.number(frame.seconds) && frame.seconds > 0.0f;
        if (what == "screen")
            return w.number(frame.screen.x) && w.number(frame.screen.y) && frame.screen.x > 0
                && frame.screen.y > 0;
        const KindName* kind = kindNamed(what);
        if (!kind)
            return false;
        InputEvent e;
        e.kind = kind->kind;
        if (!readFields(w, kind->fields, e))
            return false;
        // Events keep the order of their lines, which is the order feed in the kill cam applies
        // them in.
        frame.events.push_back(e);
        return true;
    }

    bool end(Words& w)
    {
        long count = 0;
        // The count must cover the last frame named: after a line for frame 4 it is at least 5.
        if (!w.number(count) || !w.done() || count < 1 || count < lastFrame_ + 1)
            return false;
        if (!sawSeed_ || !sawStage_ || replay_.frames.empty()) {
            reason_ = "the replay has no seed, stage or frames";
            return false;
        }
        // Fills in the quiet frames at the end: with frame 4 named last and "end 10", frames 5 to
        // 9 become copies of it. The result can be ignored, as it is false only for an empty list,
        // ruled out above.
        frameAt(count - 1);
        return true;
    }

    // Returns the empty result so that a caller can refuse and return in one statement; the
    // message reads "name:12: reason".
    std::optional<Replay> refuse(const std::string& reason)
    {
        error_ = name_ + ":" + std::to_string(lineNumber_) + ": " + reason;
        return std::nullopt;
    }

    std::string_view text_;
    const std::string& name_;
    std::string& error_;
    std::string reason_;
    size_t at_ = 0;
    int lineNumber_ = 0;
    long lastFrame_ = 0;
    bool sawSeed_ = false;
    bool sawStage_ = false;
    Replay replay_;
};

} // namespace

// Random state, clock and store come before the frames because the Reader refuses them afterwards,
// and a frame line needs seed and stage ahead of it.
std::string Replay::text() const
{
    std::string out(kMagic);
    putInt(out, kVersion);
    out += "\nseed";
    putInt(out, seed);
    out += "\nstage";
    putInt(out, stage);
    out += '\n';
    if (!random.empty()) {
        out += "random ";
        out += random;
        out += '\n';
    }
    if (clock) {
        out += "clock";
        put(out, clock->time);
        put(out, clock->unscaledTime);
        put(out, clock->fixedTime);
        put(out, clock->deltaTime);
        put(out, clock->stepBacklog);
        put(out, clock->timeScale);
        put(out, clock->fixedDeltaTime);
        putInt(out, clock->paused ? 1 : 0);
        putInt(out, clock->targetFrameRate);
        out += '\n';
    }
    for (const KeyValueStore::Batch::Entry& e : store.entries()) {
        if (const int* i = std::get_if<int>(&e.value)) {
            out += "int ";
            out += e.key;
            putInt(out, *i);
        } else {
            out += "float ";
            out += e.key;
            put(out, std::get<float>(e.value));
        }
        out += '\n';
    }
    // Length and size are written only where they differ from the frame before. Three equal frames
    // with one key event in the last give "0 seconds", "0 screen" and "2 key" lines, then "end 3".
    const Frame* last = nullptr;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        const std::string number = std::to_string(i);
        if (!last || last->seconds != f.seconds) {
            out += number + " seconds";
            put(out, f.seconds);
            out += '\n';
        }
        if (!last || last->screen != f.screen) {
            out += number + " screen";
            putInt(out, f.screen.x);
            putInt(out, f.screen.y);
            out += '\n';
        }
        for (const InputEvent& e : f.events) {
            out += number;
            putEvent(out, e);
            out += '\n';
        }
        last = &f;
    }
    out += "end";
    // Closing frames without a change or an event have no line, so this count alone tells that
    // they were there.
    putInt(out, frames.size());
    out += '\n';
    return out;
}

// Belongs before the first frame is run. A replay without a clock or random state leaves that part
// of the engine as it was.
void Replay::startAsRecorded(Random& source, GameTime& time) const
{
    if (clock)
        time.setState(*clock);
    if (random.empty())
        return;
    // Called outside the assert, which vanishes under NDEBUG and would take the call with it.
    [[maybe_unused]] const bool set = source.setState(random);
    assert(set && "a replay's random state is checked as it is read");
}

bool Replay::write(const std::string& path, std::string& error) const
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A failure here is not looked at on its own: the file then cannot be opened, and the check
    // after writing reports it.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    // Written beside and moved over: a run cut short leaves the last whole replay.
    const std::string part = path + ".part";
    {
        // Binary keeps each newline a single character on every platform.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text();
        // Closed before the check, because buffered text may fail to reach the disk only now, and
        // before the rename, so that a whole file is moved.
        out.close();
        if (!out) {
            error = "cannot write the replay " + path;
            return false;
        }
    }
    std::filesystem::rename(part, path, ec);
    if (ec) {
        error = "cannot write the replay " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// The name serves only to start error messages; read passes the path.
std::optional<Replay> Replay::parse(
    std::string_view text, const std::string& name, std::string& error)
{
    return Reader(text, name, error).read();
}

std::optional<Replay> Replay::read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the replay";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

// One name for each stage, so a newer replay of a stage takes the older one's place: "data" and 3
// give "data/replays/stage3.txt".
std::string Replay::keptFile(const std::string& dataDir, int stage)
{
    std::string file = dataDir;
    file += "/replays/stage";
    file += std::to_string(stage);
    file += ".txt";
    return file;
}
