#include "engine/scene/SceneText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using json = nlohmann::json;
using SceneText::kMaxBytes;
using SceneText::kMaxDepth;

namespace {

// The DOM parser with a bound on how deep values nest, and the parser's fault kept to be told
// in the loader's words. The parser itself keeps its nesting on the heap.
class DepthLimitedSax : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<json>;

    explicit DepthLimitedSax(json& out)
        : Base(out, false)
    { }

    bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
    bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
    bool end_object()
    {
        --depth_;
        return Base::end_object();
    }
    bool end_array()
    {
        --depth_;
        return Base::end_array();
    }
    bool parse_error(
        std::size_t position, const std::string& token, const nlohmann::detail::exception& fault)
    {
        faultAt = position;
        faultToken = token;
        numberTooLarge = fault.id == 406;
        return false;
    }

    bool tooDeep = false;
    bool numberTooLarge = false;
    std::size_t faultAt = 0;
    std::string faultToken;

private:
    bool enter()
    {
        tooDeep = ++depth_ > kMaxDepth;
        return !tooDeep;
    }

    int depth_ = 0;
};

// "line 4, column 17" of the character before byte `position`, as the parser counts them.
std::string lineAndColumn(const std::string& text, std::size_t position)
{
    const size_t end = std::min(position, text.size());
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + end, '\n'));
    const size_t lastBreak = text.rfind('\n', end == 0 ? 0 : end - 1);
    const size_t lineStart = lastBreak == std::string::npos || end == 0 ? 0 : lastBreak + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(position - lineStart);
}

// The line on which values first nest deeper than kMaxDepth, read as the parser reads them:
// brackets inside a text or a comment do not count.
size_t lineTooDeep(const std::string& text)
{
    size_t line = 1;
    // Where `end` starts, from `from` on (a text's escapes skipped), the lines passed counted.
    auto find = [&](size_t from, std::string_view end) {
        size_t i = from;
        for (; i < text.size() && text.compare(i, end.size(), end) != 0; ++i) {
            if (text[i] == '\n')
                ++line;
            else if (text[i] == '\\' && end == "\"")
                ++i;
        }
        return i;
    };
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n')
            ++line;
        else if (c == '"')
            i = find(i + 1, "\"");
        else if (text.compare(i, 2, "//") == 0)
            i = find(i, "\n") - 1;
        else if (text.compare(i, 2, "/*") == 0)
            i = find(i + 2, "*/") + 1;
        else if ((c == '[' || c == '{') && ++depth > kMaxDepth)
            return line;
        else if (c == ']' || c == '}')
            --depth;
    }
    return line;
}

// Closes the file it holds when it goes.
struct OpenFile {
    int fd;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string tooLarge()
{
    return "larger than the " + std::to_string(SceneText::kMaxBytes >> 20)
        + " MiB a scene file may hold";
}

// What is left of the open file, refused once it passes kMaxBytes.
bool readAll(int fd, std::string& text, std::string& problem)
{
    text.clear();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = "cannot read the file";
            return false;
        }
        if (got == 0)
            return true;
        text.append(buffer, static_cast<size_t>(got));
        // It may have grown since it was measured.
        if (text.size() > static_cast<size_t>(SceneText::kMaxBytes)) {
            problem = tooLarge();
            return false;
        }
    }
}

} // namespace

bool SceneText::parse(const std::string& text, json& doc, std::string& problem)
{
    DepthLimitedSax sax(doc);
    if (json::sax_parse(text, &sax, json::input_format_t::json, true, /*ignore_comments=*/true))
        return true;
    if (sax.tooDeep) {
        problem = "values nest more than " + std::to_string(kMaxDepth) + " deep at line "
            + std::to_string(lineTooDeep(text));
        return false;
    }
    problem = sax.numberTooLarge ? "number out of range" : "syntax error";
    problem += " at " + lineAndColumn(text, sax.faultAt);
    // The parser writes a control character in its token as "<U+001B>".
    if (!sax.faultToken.empty())
        problem += " near '" + sax.faultToken.substr(0, 40) + "'";
    return false;
}

// Opened without waiting, so that a FIFO nobody writes to is refused instead of blocking, like a
// device or a folder.
bool SceneText::read(const std::string& path, std::string& text, std::string& problem)
{
    const OpenFile file {::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat info { };
    if (file.fd < 0)
        problem = "cannot open the file";
    else if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        problem = "not a regular file";
    else if (info.st_size > kMaxBytes)
        problem = tooLarge();
    else
        return readAll(file.fd, text, problem);
    return false;
}
