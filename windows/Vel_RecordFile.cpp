// Writing and reading the recorded-scenario text file; the format is described in the header.
#include "Vel_RecordFile.h"

#include <istream>
#include <ostream>
#include <sstream>

namespace Vel_Replay {

namespace {

// Turns a recorded scenario into lines of text and back. Writing goes through the steps in order,
// each step line followed by its records, and closes with "end". Reading splits each line into
// words and hands them to a parser, which fills the caller's scenario as it goes and remembers
// whether the first line and the end have been seen. A record line joins the step opened last, so
// the order of the lines carries the structure. The first line that does not fit stops the
// reading, and its message goes back with the line number.
const char* const kMagic = "vel-input-records";
constexpr int kVersion = 1;

// The fields go out in the order in which parseKey and parseMouse pick them up by position, so a
// change here needs the same change there. Any type but the keyboard one is written as a mouse
// record.
void writeRecord(std::ostream& out, const Vel_Platform::INPUT& record) {
    if (record.type == Vel_Platform::VEL_INPUT_KEYBOARD) {
        const Vel_Platform::KEYBDINPUT& ki = record.ki;
        out << "key " << ki.wVk << ' ' << ki.wScan << ' ' << ki.dwFlags << ' ' << ki.time << ' '
            << static_cast<unsigned long long>(ki.dwExtraInfo) << '\n';
    } else {
        const Vel_Platform::MOUSEINPUT& mi = record.mi;
        out << "mouse " << mi.dx << ' ' << mi.dy << ' ' << mi.mouseData << ' ' << mi.dwFlags << ' '
            << mi.time << ' ' << static_cast<unsigned long long>(mi.dwExtraInfo) << '\n';
    }
}

// Any run of whitespace separates words, and a blank line gives an empty vector, which must be
// ruled out before words[0] is read.
std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> result;
    std::string word;
    while (words >> word)
        result.push_back(word);
    return result;
}

// Parses a whole decimal word into [low, high]; false on anything else.
bool parseNumber(const std::string& word, long long low, long long high, long long& value) {
    if (word.empty())
        return false;
    std::size_t used = 0;
    try {
        // stoll throws both for a word without digits and for a number too big for long long;
        // either way the caller just gets false.
        value = std::stoll(word, &used, 10);
    } catch (...) {
        return false;
    }
    // stoll stops at the first character that is no digit: for "12x" it returns 12 with used = 2,
    // and the size of 3 gives the word away.
    return used == word.size() && value >= low && value <= high;
}

// Both ends belong to the range.
struct FieldRange {
    long long low;
    long long high;
};

constexpr long long kU16 = 0xFFFF;
constexpr long long kU32 = 0xFFFFFFFFLL;
// The LL suffix keeps the literal signed and 64 bits wide; as a 32-bit unsigned literal, its
// negation would be positive.
constexpr long long kI32Min = -0x80000000LL;
constexpr long long kI32Max = 0x7FFFFFFFLL;
constexpr FieldRange kWord = {0, kU16};
// Also for dwExtraInfo, which is pointer-sized: the devices always send 0 in it.
constexpr FieldRange kDword = {0, kU32};
constexpr FieldRange kLong = {kI32Min, kI32Max};

// The numbers after the line's first word, one per range; false on any mismatch.
bool parseFields(const std::vector<std::string>& words, const std::vector<FieldRange>& ranges,
                 std::vector<long long>& fields) {
    if (words.size() != ranges.size() + 1)
        return false;
    fields.assign(ranges.size(), 0);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (!parseNumber(words[i + 1], ranges[i].low, ranges[i].high, fields[i]))
            return false;
    }
    return true;
}

// The ranges stand in the file's field order, and f[i] belongs to the i-th of them. The narrowing
// casts lose nothing, because parseFields has already held each number to what its field can take.
bool parseKey(const std::vector<std::string>& words, Vel_Platform::INPUT& record) {
    std::vector<long long> f;
    if (!parseFields(words, {kWord, kWord, kDword, kDword, kDword}, f))
        return false;
    record = Vel_Platform::INPUT{};
    record.type = Vel_Platform::VEL_INPUT_KEYBOARD;
    record.ki.wVk = static_cast<std::uint16_t>(f[0]);
    record.ki.wScan = static_cast<std::uint16_t>(f[1]);
    record.ki.dwFlags = static_cast<std::uint32_t>(f[2]);
    record.ki.time = static_cast<std::uint32_t>(f[3]);
    record.ki.dwExtraInfo = static_cast<std::uintptr_t>(f[4]);
    return true;
}

// Works like parseKey, but dx and dy use the signed range. The record is assigned only after the
// whole line has parsed.
bool parseMouse(const std::vector<std::string>& words, Vel_Platform::INPUT& record) {
    std::vector<long long> f;
    if (!parseFields(words, {kLong, kLong, kDword, kDword, kDword, kDword}, f))
        return false;
    record = Vel_Platform::INPUT{};
    record.type = Vel_Platform::VEL_INPUT_MOUSE;
    record.mi.dx = static_cast<std::int32_t>(f[0]);
    record.mi.dy = static_cast<std::int32_t>(f[1]);
    record.mi.mouseData = static_cast<std::uint32_t>(f[2]);
    record.mi.dwFlags = static_cast<std::uint32_t>(f[3]);
    record.mi.time = static_cast<std::uint32_t>(f[4]);
    record.mi.dwExtraInfo = static_cast<std::uintptr_t>(f[5]);
    return true;
}

// A line-by-line state machine: first the format line, then screen, step and record lines, then
// "end". It writes straight into the scenario it was given and holds it by reference, so the
// scenario must outlive it. After a false from take(), error() has the reason.
class ScenarioParser {
public:
    explicit ScenarioParser(Vel_RecordedScenario& scenario) : scenario_(scenario) {}

    // One line; false with error_ set when it does not fit where it stands.
    bool take(const std::vector<std::string>& words) {
        const std::string& head = words[0];
        // These two tests come before the look at the head word, so nothing is accepted ahead of
        // the format line or after "end", not even a second "end".
        if (!sawMagic_)
            return takeMagic(words);
        if (ended_)
            return fail("text after \"end\"");
        if (head == "screen")
            return takeScreen(words);
        if (head == "step")
            return takeStep(words);
        if (head == "key" || head == "mouse")
            return takeRecord(words);
        if (head == "end" && words.size() == 1) {
            ended_ = true;
            return true;
        }
        return fail("unknown line \"" + head + "\"");
    }

    // Called once the text has run out, to catch what no single line can show. A width of 0 means
    // that no screen line came, since takeScreen accepts nothing below 1.
    bool finish() {
        if (!sawMagic_)
            return fail("empty file");
        if (scenario_.screenWidth <= 0)
            return fail("no \"screen\" line");
        if (!ended_)
            return fail("no \"end\" line: the file is incomplete");
        return true;
    }

    const std::string& error() const { return error_; }

private:
    // A well-formed line with another version, such as 2, gets its own message; a version that is
    // no number from 0 to 1000 counts as another kind of file.
    bool takeMagic(const std::vector<std::string>& words) {
        long long version = 0;
        if (words.size() != 2 || words[0] != kMagic || !parseNumber(words[1], 0, 1000, version))
            return fail("not a recorded-scenario file");
        if (version != kVersion)
            return fail("unsupported version " + words[1]);
        sawMagic_ = true;
        return true;
    }

    bool takeScreen(const std::vector<std::string>& words) {
        long long width = 0;
        long long height = 0;
        if (words.size() != 3 || !parseNumber(words[1], 1, 100000, width) ||
            !parseNumber(words[2], 1, 100000, height))
            return fail("bad \"screen\" line");
        scenario_.screenWidth = static_cast<int>(width);
        scenario_.screenHeight = static_cast<int>(height);
        return true;
    }

    // Kind and arguments are kept as plain words and not interpreted, so an unknown kind passes
    // here and is left to whoever runs the step.
    bool takeStep(const std::vector<std::string>& words) {
        if (words.size() < 2)
            return fail("\"step\" without a kind");
        Vel_RecordedStep step;
        step.kind = words[1];
        step.arguments.assign(words.begin() + 2, words.end());
        scenario_.steps.push_back(step);
        return true;
    }

    bool takeRecord(const std::vector<std::string>& words) {
        // The record is appended to steps.back(), which must not be called on an empty vector.
        if (scenario_.steps.empty())
            return fail("a record before the first step");
        Vel_Platform::INPUT record{};
        const bool ok = words[0] == "key" ? parseKey(words, record) : parseMouse(words, record);
        if (!ok)
            return fail("bad \"" + words[0] + "\" record");
        scenario_.steps.back().records.push_back(record);
        return true;
    }

    // The result is false so that callers can set the message and leave in one statement.
    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    Vel_RecordedScenario& scenario_;
    std::string error_;
    bool sawMagic_ = false;
    bool ended_ = false;
};

} // namespace

// Kinds and arguments must contain no whitespace, because the reader would split them into more
// words. Whether the writing worked is left for the caller to ask the stream.
void writeScenario(std::ostream& out, const Vel_RecordedScenario& scenario) {
    out << kMagic << ' ' << kVersion << '\n';
    out << "screen " << scenario.screenWidth << ' ' << scenario.screenHeight << '\n';
    for (const Vel_RecordedStep& step : scenario.steps) {
        out << "step " << step.kind;
        for (const std::string& argument : step.arguments)
            out << ' ' << argument;
        out << '\n';
        for (const Vel_Platform::INPUT& record : step.records)
            writeRecord(out, record);
    }
    out << "end\n";
}

bool readScenario(std::istream& in, Vel_RecordedScenario& scenario, std::string& error) {
    // Whatever the caller had in the scenario is gone even when the reading fails, and a failure
    // can leave the steps read up to that line.
    scenario = Vel_RecordedScenario{};
    ScenarioParser parser(scenario);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Comments and blank lines are counted too, so the number in a message is the one a text
        // editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> words = splitWords(line);
        // The test looks at the first word, so a '#' after leading blanks also starts a comment.
        if (words.empty() || words[0][0] == '#')
            continue;
        if (!parser.take(words)) {
            error = "line " + std::to_string(lineNumber) + ": " + parser.error();
            return false;
        }
    }
    if (!parser.finish()) {
        // No line number here: the message is about something the text as a whole lacks.
        error = parser.error();
        return false;
    }
    return true;
}

} // namespace Vel_Replay
