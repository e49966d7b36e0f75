// Root-window record of an X backend's changes, and the clean-up after a process that died.
#ifndef _WIN32
#include "Vel_X11DisplayRecord.h"

#include "Vel_X11Keymap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <bitset>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace Vel_Platform {

namespace {

const char kPropertyPrefix[] = "_VEL_INPUT_CHANGES_";
const char kFormatLine[] = "vel-input-changes 1";
constexpr int kHostNameBytes = 256;
constexpr int kFirstButton = 1;
constexpr int kLastButton = 5;
// A record larger than this is not ours.
constexpr long kMaxRecordWords = 16384;

std::string hostName() {
    char name[kHostNameBytes] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return "unknown";
    return name;
}

bool processIsGone(long pid) {
    if (pid <= 0)
        return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string readProperty(Display* display, Window root, Atom atom) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, atom, 0, kMaxRecordWords, False, XA_STRING, &type,
                           &format, &items, &after, &data) != Success)
        return {};
    std::string text;
    if (data != nullptr && type == XA_STRING && format == 8)
        text.assign(reinterpret_cast<const char*>(data), items);
    if (data != nullptr)
        XFree(data);
    return text;
}

void unbindIfStillBound(Display* display, unsigned char keycode, unsigned long keysym) {
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(display, keycode, 1, &perCode);
    if (syms == nullptr)
        return;
    const bool stillOurs = perCode > 0 && syms[0] == keysym;
    XFree(syms);
    if (!stillOurs)
        return;
    std::vector<KeySym> none(static_cast<size_t>(perCode), NoSymbol);
    XChangeKeyboardMapping(display, keycode, perCode, none.data(), 1);
}

void releaseWhatIsDown(Display* display) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (int code = 0; code < 256; ++code) {
        if (keys[code / 8] & (1 << (code % 8)))
            XTestFakeKeyEvent(display, static_cast<unsigned>(code), False, CurrentTime);
    }
    Window rootReturn = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &rootReturn, &child, &rootX, &rootY, &x, &y,
                  &mask);
    for (int button = kFirstButton; button <= kLastButton; ++button) {
        if (mask & (Button1Mask << (button - 1)))
            XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
    }
}

std::atomic<int> recordCounter{0};

} // namespace

std::string Vel_X11DisplayRecord::encode(const Vel_DisplayChanges& changes, long pid,
                                         const std::string& host) {
    std::ostringstream out;
    out << kFormatLine << "\npid " << pid << "\nhost " << host << "\n";
    for (const auto& binding : changes.bindings)
        out << "bind " << static_cast<int>(binding.first) << " " << binding.second << "\n";
    for (unsigned char keycode : changes.repeatOff)
        out << "repeat " << static_cast<int>(keycode) << "\n";
    return out.str();
}

bool Vel_X11DisplayRecord::decode(const std::string& text, Vel_DisplayChanges* changes, long* pid,
                                  std::string* host) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kFormatLine)
        return false;
    *pid = 0;
    host->clear();
    *changes = {};
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "pid") {
            fields >> *pid;
        } else if (word == "host") {
            fields >> *host;
        } else if (word == "bind") {
            int keycode = 0;
            unsigned long keysym = 0;
            if (fields >> keycode >> keysym && keycode > 0 && keycode < 256)
                changes->bindings.emplace_back(static_cast<unsigned char>(keycode), keysym);
        } else if (word == "repeat") {
            int keycode = 0;
            if (fields >> keycode && keycode > 0 && keycode < 256)
                changes->repeatOff.push_back(static_cast<unsigned char>(keycode));
        }
    }
    return *pid > 0 && !host->empty();
}

void Vel_X11DisplayRecord::cleanUpAfterGoneProcesses(Display* display) {
    const Window root = DefaultRootWindow(display);
    int count = 0;
    Atom* atoms = XListProperties(display, root, &count);
    if (atoms == nullptr || count <= 0) {
        if (atoms != nullptr)
            XFree(atoms);
        return;
    }
    std::vector<char*> names(static_cast<size_t>(count), nullptr);
    if (!XGetAtomNames(display, atoms, count, names.data())) {
        XFree(atoms);
        return;
    }
    const std::string host = hostName();
    bool releasedDownKeys = false;
    for (int i = 0; i < count; ++i) {
        const bool ours =
            names[i] != nullptr && std::string(names[i]).rfind(kPropertyPrefix, 0) == 0;
        if (names[i] != nullptr)
            XFree(names[i]);
        if (!ours)
            continue;
        Vel_DisplayChanges changes;
        long pid = 0;
        std::string recordHost;
        if (!decode(readProperty(display, root, atoms[i]), &changes, &pid, &recordHost))
            continue;
        // A process on another host may still run: its record stays.
        if (recordHost != host || pid == static_cast<long>(getpid()) || !processIsGone(pid))
            continue;
        if (!releasedDownKeys) {
            releaseWhatIsDown(display);
            releasedDownKeys = true;
        }
        for (const auto& binding : changes.bindings)
            unbindIfStillBound(display, binding.first, binding.second);
        std::bitset<256> repeatKeys;
        for (unsigned char keycode : changes.repeatOff)
            repeatKeys.set(keycode);
        if (repeatKeys.any())
            vel_setAutoRepeat(display, repeatKeys, true);
        XDeleteProperty(display, root, atoms[i]);
        fprintf(stderr, "VelPlatform: undid the input changes that process %ld left on %s\n", pid,
                DisplayString(display));
    }
    XFree(atoms);
    XSync(display, False);
}

Vel_X11DisplayRecord::Vel_X11DisplayRecord(Display* display) : display_(display) {
    std::string name = kPropertyPrefix + std::to_string(static_cast<long>(getpid())) + "_" +
                       std::to_string(recordCounter.fetch_add(1));
    atom_ = XInternAtom(display_, name.c_str(), False);
}

void Vel_X11DisplayRecord::write(const Vel_DisplayChanges& changes) {
    const std::string text = encode(changes, static_cast<long>(getpid()), hostName());
    XChangeProperty(display_, DefaultRootWindow(display_), atom_, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    written_ = true;
}

void Vel_X11DisplayRecord::remove() {
    if (!written_)
        return;
    XDeleteProperty(display_, DefaultRootWindow(display_), atom_);
    written_ = false;
}

} // namespace Vel_Platform
#endif
