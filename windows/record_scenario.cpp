// Runs the fixed replay scenario through the real keyboard and mouse devices on the recording
// backend, and writes what they sent to a file for the Windows replay check.
//
// Usage: vel_record_scenario <output file>
// The file format is described in Vel_RecordFile.h. The screen size is that of the Xvfb the
// replay runs on (scripts/lib/xvfb.sh), so that the absolute mouse coordinates mean the same
// pixels there; the replay refuses a file recorded for another size.
#include "Vel_RecordFile.h"

#include "Vel_KeyboardDevice.h"
#include "Vel_MouseDevice.h"
#include "Vel_RecordingBackend.h"

#include <QCoreApplication>
#include <QPoint>
#include <QString>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// Upper case, shifted characters, and every unshifted punctuation key of the US layout.
const char16_t kAsciiText[] = u"Hello World! Vel-2.0 @home #1 (x+y)*3 = 50% ~_| {a} [b] "
                              u"<c> ;: 'q' \"Q\" `tick` \\ / ? ^ & $ ,.";
// Keypad digits and operators.
const char16_t kKeypadText[] = u"0123456789/*-+.";
// Characters without a key: accented, currency, Greek (upper and lower), CJK, a surrogate pair.
const char16_t kUnicodeText[] = u"caf\u00e9 \u00fcber \u00df \u20ac \u03a9\u03c9 "
                                u"\u65e5\u672c \u2713 \U0001F600";

QString fromUtf16(const char16_t* text) {
    return QString::fromUtf16(text);
}

QString hexCodeUnits(const QString& text) {
    QString result;
    for (QChar ch : text)
        result += QString::asprintf(" %04x", ch.unicode());
    return result;
}

class ScenarioRecorder {
public:
    ScenarioRecorder() : backend_(std::make_shared<Vel_Platform::Vel_RecordingBackend>()) {
        backend_->setScreenSize(kScreenWidth, kScreenHeight);
        Vel_Platform::setInputBackend(backend_);
        scenario_.screenWidth = kScreenWidth;
        scenario_.screenHeight = kScreenHeight;
    }

    ~ScenarioRecorder() { Vel_Platform::setInputBackend(nullptr); }

    void type(const QString& text, bool keypad) {
        begin("type", QString(keypad ? "1" : "0") + hexCodeUnits(text));
        finish(Vel_KeyboardDevice::keyboard().type(text, keypad, {}));
    }

    void pressReturn(bool extended) {
        begin("return", extended ? "1" : "0");
        const Qt::Key key = extended ? Qt::Key_Enter : Qt::Key_Return;
        Vel_KeyboardDevice& keyboard = Vel_KeyboardDevice::keyboard();
        finish(keyboard.press(key, false, false) && keyboard.release(key, false, false));
    }

    void move(QPoint to) {
        begin("move", QString("%1 %2").arg(to.x()).arg(to.y()));
        finish(Vel_MouseDevice::mouse().move(to));
    }

    void walk(QPoint from, QPoint to) {
        begin("walk", QString("%1 %2 %3 %4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
        Vel_MouseDevice& mouse = Vel_MouseDevice::mouse();
        finish(mouse.move(from) && mouse.walk(from, to, {}, false));
    }

    void click(Vel_MouseDevice::MouseButton button, QPoint at) {
        const char* name = button == Vel_MouseDevice::LeftButton ? "left" : "right";
        begin("click", QString("%1 %2 %3").arg(name).arg(at.x()).arg(at.y()));
        Vel_MouseDevice& mouse = Vel_MouseDevice::mouse();
        finish(mouse.move(at) && mouse.press(button) && mouse.release(button));
    }

    bool ok() const { return ok_; }
    const Vel_Replay::Vel_RecordedScenario& scenario() const { return scenario_; }

private:
    void begin(const char* kind, const QString& arguments) {
        backend_->clear();
        Vel_Replay::Vel_RecordedStep step;
        step.kind = kind;
        for (const QString& word : arguments.split(' ', Qt::SkipEmptyParts))
            step.arguments.push_back(word.toStdString());
        scenario_.steps.push_back(step);
    }

    void finish(bool deviceResult) {
        Vel_Replay::Vel_RecordedStep& step = scenario_.steps.back();
        step.records = backend_->records();
        if (!deviceResult || step.records.empty()) {
            std::fprintf(stderr, "record_scenario: step \"%s\" failed on the recording backend\n",
                         step.kind.c_str());
            ok_ = false;
        }
    }

    std::shared_ptr<Vel_Platform::Vel_RecordingBackend> backend_;
    Vel_Replay::Vel_RecordedScenario scenario_;
    bool ok_ = true;
};

// The replay window lays its click area over the screen rectangle (0,200)-(799,599).
void runScenario(ScenarioRecorder& recorder) {
    recorder.type(fromUtf16(kAsciiText), false);
    recorder.pressReturn(false);
    recorder.type(fromUtf16(kKeypadText), true);
    recorder.pressReturn(true);
    recorder.type(fromUtf16(kUnicodeText), false);
    recorder.move(QPoint(0, 0));
    recorder.move(QPoint(kScreenWidth - 1, kScreenHeight - 1));
    recorder.move(QPoint(1234, 567));
    recorder.walk(QPoint(900, 700), QPoint(875, 1013));
    recorder.click(Vel_MouseDevice::LeftButton, QPoint(100, 300));
    recorder.click(Vel_MouseDevice::RightButton, QPoint(700, 550));
    recorder.click(Vel_MouseDevice::LeftButton, QPoint(401, 403));
    recorder.click(Vel_MouseDevice::RightButton, QPoint(13, 217));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vel_record_scenario <output file>\n");
        return 2;
    }
    ScenarioRecorder recorder;
    runScenario(recorder);
    if (!recorder.ok())
        return 1;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    Vel_Replay::writeScenario(out, recorder.scenario());
    out.close();
    if (!out) {
        std::fprintf(stderr, "record_scenario: cannot write %s\n", argv[1]);
        return 1;
    }
    std::size_t records = 0;
    for (const Vel_Replay::Vel_RecordedStep& step : recorder.scenario().steps)
        records += step.records.size();
    std::printf("record_scenario: %zu steps, %zu records written to %s\n",
                recorder.scenario().steps.size(), records, argv[1]);
    return 0;
}
