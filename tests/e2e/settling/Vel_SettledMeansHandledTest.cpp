// A call that returns has been handled: what a click or a key did is there to read at once, also
// when the application's own reader of the X connection is slow to get the processor.
#include "Vel_SampleAppTest.h"

#include "Vel_FailureReason.h"
#include "Vel_KeyOperations.h"
#include "Vel_PointerOperations.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A loaded machine in miniature: the thread that reads the application's X connection gets the
// processor only when nothing else of this process wants it (it shares one processor with the
// GUI thread and has the idle class), as on a machine whose cores are all busy, where it waits
// for its turn. Everything as before when it goes.
class StarvedReader {
public:
    StarvedReader() {
        const QString reader = readerThread();
        if (reader.isEmpty())
            return;
        reader_ = static_cast<pid_t>(reader.toInt());
        gui_ = static_cast<pid_t>(syscall(SYS_gettid));
        CPU_ZERO(&readerBefore_);
        CPU_ZERO(&guiBefore_);
        sched_getaffinity(reader_, sizeof(readerBefore_), &readerBefore_);
        sched_getaffinity(gui_, sizeof(guiBefore_), &guiBefore_);
        sched_getparam(reader_, &paramBefore_);
        policyBefore_ = sched_getscheduler(reader_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(gui_, sizeof(one), &one);
        sched_setaffinity(reader_, sizeof(one), &one);
        sched_param idle{};
        active_ = sched_setscheduler(reader_, SCHED_IDLE, &idle) == 0;
    }
    ~StarvedReader() {
        if (reader_ == 0)
            return;
        sched_setscheduler(reader_, policyBefore_, &paramBefore_);
        sched_setaffinity(reader_, sizeof(readerBefore_), &readerBefore_);
        sched_setaffinity(gui_, sizeof(guiBefore_), &guiBefore_);
    }
    StarvedReader(const StarvedReader&) = delete;
    StarvedReader& operator=(const StarvedReader&) = delete;
    bool active() const { return active_; }

private:
    // Qt's reader of the X connection, by its thread name.
    static QString readerThread() {
        for (const QString& task :
             QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm("/proc/self/task/" + task + "/comm");
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "QXcbEventQueue")
                return task;
        }
        return QString();
    }
    pid_t reader_ = 0;
    pid_t gui_ = 0;
    cpu_set_t readerBefore_;
    cpu_set_t guiBefore_;
    sched_param paramBefore_{};
    int policyBefore_ = SCHED_OTHER;
    bool active_ = false;
};

class SettledMeansHandled : public Vel_SampleAppTest {};

// Each check reads right after the call, without waiting.
TEST_F(SettledMeansHandled, ClicksAndKeysAreHandledWhenTheCallsReturn) {
    constexpr int kRounds = 10;
    auto* apply = window->findChild<QPushButton*>("ApplyButton");
    ASSERT_TRUE(apply);
    int clicks = 0;
    QObject::connect(apply, &QPushButton::clicked, [&clicks] { ++clicks; });
    QLineEdit* edit = window->nameEdit();
    StarvedReader starved;
    ASSERT_TRUE(starved.active()) << "no reader thread of the X connection to starve";
    inAutomationTask([&] {
        for (int round = 1; round <= kRounds; ++round) {
            ASSERT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.ApplyButton"))
                << Vel_Toolkit::lastFailureReason().toStdString();
            EXPECT_EQ(clicks, round) << "the click of round " << round << " was not handled yet";
            ASSERT_TRUE(Vel_Toolkit::mouseLeftClick("MainWindow.NameEdit"));
            ASSERT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_X, false));
            EXPECT_EQ(edit->text().size(), round)
                << "the key of round " << round << " was not handled yet";
        }
    });
}

} // namespace
