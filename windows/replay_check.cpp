// Replays a recorded scenario through our input service on Windows and checks what Windows
// delivered to a real Win32 window: an EDIT control for the keys, a click area for the buttons.
//
// Usage: vel_replay_check.exe <records file>   (format: Vel_RecordFile.h)
// Prints one line per check and a last line "vel_replay_check: N passed, M failed"; exits 0
// only when every check passed.
#include "Vel_InputBackend.h"
#include "Vel_RecordFile.h"
#include "Vel_Win32Backend.h"

#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vel_Replay::Vel_RecordedScenario;
using Vel_Replay::Vel_RecordedStep;

// The click area covers this screen rectangle; the recorded clicks must fall inside it.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
// The EDIT control takes the top 200 rows of the window and the click area the other 400, which
// are screen rows 200 to 599 as the window sits at (0,0).
constexpr int kEditHeight = 200;

// One key message as the EDIT control got it. Vectors of these are compared element by element, so
// a missing, extra or reordered message makes a check fail.
struct KeyMessage {
    UINT message;
    WPARAM virtualKey;
    bool extended;

    bool operator==(const KeyMessage& other) const {
        return message == other.message && virtualKey == other.virtualKey &&
               extended == other.extended;
    }
};

// One button message, with its position already turned into screen pixels so that it can be
// compared with a step's arguments directly.
struct ButtonMessage {
    UINT message;
    POINT screen;

    bool operator==(const ButtonMessage& other) const {
        return message == other.message && screen.x == other.screen.x && screen.y == other.screen.y;
    }
};

// What the window procedures saw since the last clear.
struct Delivered {
    std::vector<KeyMessage> keys;
    std::u16string characters;
    std::vector<ButtonMessage> buttons;

    void clear() { *this = Delivered{}; }
};

// Global because window procedures are plain callbacks with no object passed to them. They only
// append; replay() clears it before each step, and the checks read it afterwards.
Delivered g_delivered;
// The EDIT control's own procedure, stored by createWindow when it puts editProcedure in its
// place.
WNDPROC g_editProcedure = nullptr;

LRESULT CALLBACK editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // A VK_PACKET message carries its character in the high word of lParam, so bit 24 is
        // a bit of the character there, not the extended-key flag.
        g_delivered.keys.push_back({message, wParam, wParam != VK_PACKET && ((lParam >> 24) & 1)});
        break;
    case WM_CHAR:
    case WM_SYSCHAR:
        // Each message adds one UTF-16 code unit, so a character outside the basic plane shows up
        // as two entries, its surrogates, just as the step's arguments list it.
        g_delivered.characters.push_back(static_cast<char16_t>(wParam));
        break;
    default:
        break;
    }
    // Every message goes on to the control's own procedure, recorded or not; without that no text
    // would be inserted and the EDIT text check would have nothing to compare.
    return CallWindowProcW(g_editProcedure, window, message, wParam, lParam);
}

LRESULT CALLBACK clickAreaProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
        // The position in lParam is relative to the click area, whose corner is at screen (0,200):
        // a click on screen pixel (100,300) arrives as (100,100), and ClientToScreen turns it back
        // into (100,300).
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &point);
        g_delivered.buttons.push_back({message, point});
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Handles every queued message; true when there was one.
bool pumpMessages() {
    bool any = false;
    MSG msg;
    // TranslateMessage posts the WM_CHAR for a key press to this same queue, so the loop also
    // picks up the characters of the keys it has just handled.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        any = true;
    }
    return any;
}

// Pumps until no message has come for `quietMs`, or `limitMs` have passed.
void settle(DWORD quietMs, DWORD limitMs) {
    const DWORD start = GetTickCount();
    DWORD lastMessage = start;
    for (;;) {
        const DWORD now = GetTickCount();
        if (pumpMessages())
            lastMessage = now;
        else if (now - lastMessage >= quietMs || now - start >= limitMs)
            return;
        // With no handles to wait for, this sleeps until input arrives or 5 ms are over, so the
        // loop neither spins nor misses the quiet time by much.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Pumps until `done` holds or `limitMs` have passed; returns whether it holds.
template <typename Condition> bool waitUntil(Condition done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    // The condition is tested before the time, so it gets at least one look even with a limit of
    // 0. Pumping inside the loop matters because window activation and focus changes reach this
    // thread as messages.
    while (!done()) {
        if (GetTickCount() - start >= limitMs)
            return false;
        pumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

std::string describeText(const std::u16string& text) {
    std::string result;
    for (char16_t unit : text) {
        char buffer[12];
        if (unit >= 0x20 && unit < 0x7F)
            std::snprintf(buffer, sizeof buffer, "%c", static_cast<char>(unit));
        else
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
        result += buffer;
    }
    return result;
}

// Gives the messages in short form: an extended Return press followed by its release reads
// "down0de up0de", with the virtual key in hex and a final "e" for extended. Both WM_SYSKEY
// messages print as "sys".
std::string describeKeys(const std::vector<KeyMessage>& keys) {
    std::string result;
    for (const KeyMessage& key : keys) {
        char buffer[48];
        const char* name = key.message == WM_KEYDOWN ? "down"
                           : key.message == WM_KEYUP ? "up"
                                                     : "sys";
        std::snprintf(buffer, sizeof buffer, "%s%s%02x%s", result.empty() ? "" : " ", name,
                      static_cast<unsigned>(key.virtualKey), key.extended ? "e" : "");
        result += buffer;
    }
    return result.empty() ? "none" : result;
}

const char* buttonMessageName(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_RBUTTONDOWN:
        return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
        return "WM_RBUTTONUP";
    case WM_MBUTTONDOWN:
        return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP:
        return "WM_MBUTTONUP";
    // Besides the messages named above, clickAreaProcedure records only the double clicks.
    default:
        return "a double click";
    }
}

std::string describeButtons(const std::vector<ButtonMessage>& buttons) {
    std::string result;
    for (const ButtonMessage& button : buttons) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s%s@(%ld,%ld)", result.empty() ? "" : " ",
                      buttonMessageName(button.message), button.screen.x, button.screen.y);
        result += buffer;
    }
    return result.empty() ? "none" : result;
}

// The key messages that Windows makes of the records: a Unicode record arrives as VK_PACKET.
std::vector<KeyMessage> keyMessagesOf(const std::vector<Vel_Platform::INPUT>& records) {
    std::vector<KeyMessage> result;
    for (const Vel_Platform::INPUT& record : records) {
        // The service's records are tested here against Windows' own constants, so the two must
        // agree on the values of types and flags.
        if (record.type != INPUT_KEYBOARD)
            continue;
        const DWORD flags = record.ki.dwFlags;
        const bool unicode = (flags & KEYEVENTF_UNICODE) != 0;
        // Flags of 3 (extended and key up) on Return give WM_KEYUP with VK_RETURN, extended; flags
        // of 6 (key up and Unicode) give WM_KEYUP with VK_PACKET, not extended. No WM_SYSKEY
        // message is ever expected, so one that arrives fails the check.
        result.push_back({(flags & KEYEVENTF_KEYUP) ? UINT{WM_KEYUP} : UINT{WM_KEYDOWN},
                          unicode ? WPARAM{VK_PACKET} : WPARAM{record.ki.wVk},
                          !unicode && (flags & KEYEVENTF_EXTENDEDKEY) != 0});
    }
    return result;
}

bool parseInt(const std::string& word, long& value) {
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    // For an empty word strtol leaves end on the terminator, which would look like a number read
    // to its end; hence the separate test.
    return !word.empty() && *end == '\0';
}

// Reads two words starting at index `at`, which lets one function serve steps whose point is not
// their first argument. The point is changed only on success.
bool parsePoint(const std::vector<std::string>& words, std::size_t at, POINT& point) {
    long x = 0;
    long y = 0;
    if (words.size() < at + 2 || !parseInt(words[at], x) || !parseInt(words[at + 1], y))
        return false;
    point = {x, y};
    return true;
}

// Appends to the text, one unit per word: "20ac" adds the euro sign. The length test insists on
// four characters, which is how the recorder writes them.
bool parseCodeUnits(const std::vector<std::string>& words, std::size_t from, std::u16string& text) {
    for (std::size_t i = from; i < words.size(); ++i) {
        char* end = nullptr;
        const unsigned long unit = std::strtoul(words[i].c_str(), &end, 16);
        if (words[i].size() != 4 || *end != '\0' || unit > 0xFFFF)
            return false;
        text.push_back(static_cast<char16_t>(unit));
    }
    return true;
}

// Runs the checks in a fixed order and counts the results. It keeps a reference to the scenario,
// which must live as long as the object.
class ReplayCheck {
public:
    explicit ReplayCheck(const Vel_RecordedScenario& scenario) : scenario_(scenario) {}

    int run() {
        checkService();
        // Steps are replayed only when the EDIT control has the focus; otherwise the keystrokes
        // would go to whatever window does have it.
        if (createWindow())
            replaySteps();
        std::printf("vel_replay_check: %d passed, %d failed\n", passed_, failed_);
        std::fflush(stdout);
        if (window_)
            DestroyWindow(window_);
        return failed_ == 0 ? 0 : 1;
    }

private:
    // An empty problem text means success, and the check functions return their findings in that
    // form. The flush passes each line on at once even when the output is a pipe.
    void report(const std::string& name, const std::string& problem) {
        if (problem.empty()) {
            ++passed_;
            std::printf("ok   %s\n", name.c_str());
        } else {
            ++failed_;
            std::printf("FAIL %s: %s\n", name.c_str(), problem.c_str());
        }
        std::fflush(stdout);
    }

    void checkService() {
        std::shared_ptr<Vel_Platform::Vel_InputBackend> backend = Vel_Platform::inputBackend();
        // A null backend also makes the dynamic_cast give null, so it is reported as a failed
        // check instead of being dereferenced.
        report("default backend is win32",
               dynamic_cast<Vel_Platform::Vel_Win32Backend*>(backend.get()) ? "" : "it is not");
        const int width = Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CXSCREEN);
        const int height = Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CYSCREEN);
        std::string problem;
        // Three sizes must agree: the service's, the records' and Windows' own. The absolute mouse
        // coordinates were normalised for the recorded size, so on any other screen they would
        // mean other pixels.
        if (width != scenario_.screenWidth || height != scenario_.screenHeight ||
            width != ::GetSystemMetrics(SM_CXSCREEN) || height != ::GetSystemMetrics(SM_CYSCREEN))
            problem = "service says " + std::to_string(width) + "x" + std::to_string(height) +
                      ", Windows " + std::to_string(::GetSystemMetrics(SM_CXSCREEN)) + "x" +
                      std::to_string(::GetSystemMetrics(SM_CYSCREEN)) + ", records made for " +
                      std::to_string(scenario_.screenWidth) + "x" +
                      std::to_string(scenario_.screenHeight);
        report("GetSystemMetrics screen size", problem);
    }

    // The class style stays 0. Without CS_DBLCLKS, Windows sends a quick second press as an
    // ordinary button-down message, which is the one checkClick expects.
    bool registerClass(const wchar_t* name, WNDPROC procedure) {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = name;
        return RegisterClassExW(&windowClass) != 0;
    }

    bool createWindow() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        if (!registerClass(L"VelReplayMain", mainProcedure) ||
            !registerClass(L"VelReplayClickArea", clickAreaProcedure)) {
            report("window", "cannot register the window classes");
            return false;
        }
        // A popup without a frame at (0,0) makes client and screen coordinates of the main window
        // the same, and being topmost keeps ordinary windows from covering the click area.
        window_ =
            CreateWindowExW(WS_EX_TOPMOST, L"VelReplayMain", L"Vel replay check", WS_POPUP, 0, 0,
                            kWindowWidth, kWindowHeight, nullptr, nullptr, instance, nullptr);
        // A multiline control turns Return into a line break in its text, which checkReturn relies
        // on. Long lines wrap on screen only, and the text read back holds no break for that.
        edit_ = CreateWindowExW(
            0, L"EDIT", L"",
            WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0, 0,
            kWindowWidth, kEditHeight, window_, nullptr, instance, nullptr);
        clickArea_ = CreateWindowExW(0, L"VelReplayClickArea", L"", WS_CHILD | WS_VISIBLE, 0,
                                     kEditHeight, kWindowWidth, kWindowHeight - kEditHeight,
                                     window_, nullptr, instance, nullptr);
        if (!window_ || !edit_ || !clickArea_) {
            report("window", "cannot create the window, the EDIT control or the click area");
            return false;
        }
        // From here on the control's messages pass through editProcedure. This has to be done
        // before any typing, or the first keys would be missing from g_delivered.
        g_editProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editProcedure)));
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        SetForegroundWindow(window_);
        // Comes after the activation, because default handling of WM_ACTIVATE gives the focus to
        // the main window itself.
        SetFocus(edit_);
        // Both conditions are needed: GetFocus speaks only for this thread and can name the
        // control while another application is in the foreground.
        const bool focused = waitUntil(
            [this] { return GetForegroundWindow() == window_ && GetFocus() == edit_; }, 3000);
        settle(50, 1000);
        report("EDIT control has the keyboard focus", focused ? "" : "it never got it");
        // The lock keys come after the wait for focus, since their state is read from key messages
        // this thread has handled. A failure here is counted, but the steps still run.
        report("Caps Lock is off before typing", switchToggle(VK_CAPITAL, false));
        report("Num Lock is on before typing", switchToggle(VK_NUMLOCK, true));
        return focused;
    }

    // Uses Windows' own INPUT and SendInput, not the service under check, so preparing the lock
    // keys does not depend on it. Settling afterwards lets the thread handle the messages, without
    // which GetKeyState would still give the old state.
    static bool tapKey(WORD virtualKey) {
        INPUT taps[2] = {};
        for (INPUT& tap : taps) {
            tap.type = INPUT_KEYBOARD;
            tap.ki.wVk = virtualKey;
        }
        taps[1].ki.dwFlags = KEYEVENTF_KEYUP;
        const bool sent = ::SendInput(2, taps, sizeof(INPUT)) == 2;
        settle(50, 1000);
        return sent;
    }

    // Taps a lock key until its toggle state is `on`. The devices never read that state: the
    // letters' case needs Caps Lock off. Windows turns the keypad virtual keys into digits
    // whatever the Num Lock state, Wine only with Num Lock on; on suits both.
    // The thread's key state is read after key messages only: a new thread under Wine may see
    // the state that an earlier program left in the same wineserver only after a key message.
    static std::string switchToggle(WORD virtualKey, bool on) {
        if (!tapKey(VK_SHIFT))
            return "cannot send a key (" + lastError() + ")";
        // The low bit of the key state is the toggle. If Caps Lock is on and should be off, the
        // first pass sees 1 and taps, and the second sees 0 and returns without another tap.
        for (int taps = 0; taps < 2; ++taps) {
            if (((GetKeyState(virtualKey) & 1) != 0) == on)
                return "";
            if (!tapKey(virtualKey))
                return "cannot tap it (" + lastError() + ")";
        }
        return ((GetKeyState(virtualKey) & 1) != 0) == on ? "" : "two taps did not switch it";
    }

    // Sends the step's records one at a time, handling messages between them as a user's
    // keystrokes would be; false when the service refused one.
    bool replay(const Vel_RecordedStep& step) {
        // Drops what earlier steps or the lock key taps left behind, so that the checks see this
        // step's messages alone.
        g_delivered.clear();
        for (const Vel_Platform::INPUT& record : step.records) {
            if (Vel_Platform::SendInput(1, &record, sizeof record) != 1)
                return false;
            pumpMessages();
        }
        // Characters and button messages may still be on their way after the last record; the step
        // is checked only once things have been quiet for 50 ms.
        settle(50, 2000);
        return true;
    }

    void replaySteps() {
        int number = 0;
        for (const Vel_RecordedStep& step : scenario_.steps) {
            ++number;
            std::string name = "step " + std::to_string(number) + " " + step.kind;
            // A type step has one argument per code unit, so the name stops after five: "step 1
            // type 0 0048 0065 006c 006c ...".
            for (std::size_t i = 0; i < step.arguments.size() && i < 5; ++i)
                name += " " + step.arguments[i];
            if (step.arguments.size() > 5)
                name += " ...";
            if (!replay(step)) {
                report(name, "SendInput refused a record (" + lastError() + ")");
                // A refused record ends this step without checkStep, and the following steps still
                // get their turn.
                continue;
            }
            report(name, checkStep(step));
        }
    }

    // Picks the check by the step's kind. A kind whose arguments do not fit drops through the
    // remaining conditions to the last return and is reported there.
    std::string checkStep(const Vel_RecordedStep& step) {
        const std::vector<std::string>& a = step.arguments;
        if (step.kind == "type") {
            std::u16string text;
            // Argument 0 is the keypad digit, so the code units start at 1. The text serves twice,
            // as the characters received and as the growth of the EDIT text.
            if (a.empty() || !parseCodeUnits(a, 1, text))
                return "bad step arguments";
            return checkKeys(step, text, text);
        }
        if (step.kind == "return")
            return checkReturn(step);
        POINT point = {};
        if (step.kind == "move" && parsePoint(a, 0, point))
            return checkPointer(point, {});
        // Only the end of a walk is checked: for "900 700 875 1013" the point is read from index
        // 2, giving (875,1013).
        if (step.kind == "walk" && a.size() == 4 && parsePoint(a, 2, point))
            return checkPointer(point, {});
        if (step.kind == "click" && a.size() == 3 && parsePoint(a, 1, point))
            return checkClick(a[0], point);
        return "unknown step or bad arguments";
    }

    std::string checkReturn(const Vel_RecordedStep& step) {
        if (step.arguments.size() != 1)
            return "bad step arguments";
        const bool extended = step.arguments[0] == "1";
        // Written out by hand although checkKeys compares the messages with the records as well:
        // that comparison would also pass if the records themselves had the wrong key or extended
        // flag.
        const std::vector<KeyMessage> wanted = {{WM_KEYDOWN, VK_RETURN, extended},
                                                {WM_KEYUP, VK_RETURN, extended}};
        // Return arrives as the single character \r, while the control stores a line break as
        // \r\n.
        std::string problem = checkKeys(step, u"\r", u"\r\n");
        if (g_delivered.keys != wanted)
            problem += "Return arrived as " + describeKeys(g_delivered.keys) + ", wanted " +
                       describeKeys(wanted) + "; ";
        return problem;
    }

    // The key messages match the records, the characters are `characters`, and the EDIT
    // control's text grew by `inserted`.
    std::string checkKeys(const Vel_RecordedStep& step, const std::u16string& characters,
                          const std::u16string& inserted) {
        // The control is not emptied between steps, so the expectation grows with them: after "ab"
        // and Return it is "ab\r\n". It grows before the comparisons, whatever they find.
        expectedText_ += inserted;
        const std::vector<KeyMessage> wanted = keyMessagesOf(step.records);
        std::string problem;
        if (g_delivered.keys != wanted)
            problem += "key messages " + describeKeys(g_delivered.keys) + ", wanted " +
                       describeKeys(wanted) + "; ";
        if (g_delivered.characters != characters)
            problem += "characters \"" + describeText(g_delivered.characters) + "\", wanted \"" +
                       describeText(characters) + "\"; ";
        // Reads back the whole text, which also shows characters that arrived as messages but were
        // not inserted as expected.
        const std::u16string text = editText();
        if (text != expectedText_)
            problem += "EDIT text \"" + describeText(text) + "\", wanted \"" +
                       describeText(expectedText_) + "\"; ";
        if (!g_delivered.buttons.empty())
            problem += "button messages " + describeButtons(g_delivered.buttons) + "; ";
        return problem;
    }

    // Used for moves, walks and clicks alike; moves and walks pass an empty list, so any button
    // message fails them. The cursor must be on the exact pixel, and key messages or characters
    // count as a problem too. Findings are collected, not cut off at the first.
    std::string checkPointer(POINT wanted, const std::vector<ButtonMessage>& buttons) {
        std::string problem;
        POINT cursor = {};
        if (!GetCursorPos(&cursor))
            problem += "GetCursorPos failed; ";
        else if (cursor.x != wanted.x || cursor.y != wanted.y)
            problem += "cursor at (" + std::to_string(cursor.x) + "," + std::to_string(cursor.y) +
                       "), wanted (" + std::to_string(wanted.x) + "," + std::to_string(wanted.y) +
                       "); ";
        if (!(g_delivered.buttons == buttons))
            problem += "button messages " + describeButtons(g_delivered.buttons) + ", wanted " +
                       describeButtons(buttons) + "; ";
        if (!g_delivered.keys.empty() || !g_delivered.characters.empty())
            problem += "key messages " + describeKeys(g_delivered.keys) + "; ";
        return problem;
    }

    std::string checkClick(const std::string& button, POINT at) {
        RECT area = {};
        GetWindowRect(clickArea_, &area);
        // The right and bottom edges do not belong to a rectangle: (799,599) is inside, (800,599)
        // is not. A click elsewhere could not reach clickAreaProcedure, so the report says this
        // instead of listing missing messages.
        if (!PtInRect(&area, at))
            return "the point is outside the click area";
        UINT down = 0;
        UINT up = 0;
        if (button == "left") {
            down = WM_LBUTTONDOWN;
            up = WM_LBUTTONUP;
        } else if (button == "right") {
            down = WM_RBUTTONDOWN;
            up = WM_RBUTTONUP;
        } else {
            return "unknown button " + button;
        }
        // Down and up are expected in this order and at the same pixel, with the cursor still
        // there afterwards.
        return checkPointer(at, {{down, at}, {up, at}});
    }

    std::u16string editText() const {
        const int length = GetWindowTextLengthW(edit_);
        // The length excludes the terminating null, so the buffer gets one more place for it.
        std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
        const int copied = GetWindowTextW(edit_, &buffer[0], length + 1);
        // The number actually copied decides, because the length may be larger than the text.
        // wchar_t is 16 bits on Windows, so units carry over one to one.
        return std::u16string(buffer.begin(), buffer.begin() + (copied > 0 ? copied : 0));
    }

    static std::string lastError() { return "error " + std::to_string(GetLastError()); }

    const Vel_RecordedScenario& scenario_;
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
    HWND clickArea_ = nullptr;
    std::u16string expectedText_;
    int passed_ = 0;
    int failed_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vel_replay_check <records file>\n");
        // Even without a run the output ends with the usual summary line. Exit code 2 means that
        // nothing was checked, 1 that checks failed.
        std::printf("vel_replay_check: 0 passed, 1 failed\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Vel_RecordedScenario scenario;
    std::string error;
    // An empty error text stands for success below, so each failing branch has to set one;
    // readScenario is not tried on a file that did not open.
    if (!in) {
        error = "cannot open the file";
    } else if (!Vel_Replay::readScenario(in, scenario, error)) {
        error = "not a complete records file: " + error;
    }
    if (!error.empty()) {
        std::printf("FAIL %s: %s\nvel_replay_check: 0 passed, 1 failed\n", argv[1], error.c_str());
        return 2;
    }
    return ReplayCheck(scenario).run();
}
