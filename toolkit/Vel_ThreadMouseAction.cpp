/*
 * Runs one mouse operation, on targets given by name or by point, away from the GUI thread, then
 * readies a scheduler task. The constructors and setters store the inputs; once started, run() has
 * performAction() pick the operation from the type and then calls readyNextTask(). The worker
 * reads the fields without a lock, so they must not change while it runs. Destroying the object
 * from another thread blocks until run() has ended.
 */
#include "Vel_ThreadMouseAction.h"

#include "Vel_Connections.h"
#include "Vel_DragAndDrop.h"
#include "Vel_GuiThread.h"
#include "Vel_PointerOperations.h"

#include "TaskScheduler.h"

namespace {

constexpr Vel_MouseDevice::MouseButton kLeft = Vel_MouseDevice::LeftButton;
constexpr Vel_MouseDevice::MouseButton kRight = Vel_MouseDevice::RightButton;

} // namespace

namespace Vel_Toolkit {

// The points stay at (0, 0) here, so a type that acts on points uses that position unless a setter
// gives another.
ThreadMouseAction::ThreadMouseAction(const TypeMouseAction& type, const QString& name)
    : QThread(nullptr), type_(type), widgetHierarchyName_(name) {}

ThreadMouseAction::ThreadMouseAction(const TypeMouseAction& type, const QString& name,
                                     const QString& destinationName)
    : QThread(nullptr), type_(type), widgetHierarchyName_(name),
      destinationWidgetHierarchyName_(destinationName) {}

ThreadMouseAction::ThreadMouseAction(const TypeMouseAction& type, const QPoint& point)
    : QThread(nullptr), type_(type), widgetPoint_(point) {}

ThreadMouseAction::ThreadMouseAction(const TypeMouseAction& type, const QPoint& point,
                                     const QPoint& destinationPoint)
    : QThread(nullptr), type_(type), widgetPoint_(point),
      destinationWidgetPoint_(destinationPoint) {}

ThreadMouseAction::~ThreadMouseAction() {
    // Destroying a running QThread aborts the process; a plain wait() on the GUI thread would
    // deadlock against a look-up the worker is blocked on.
    if (QThread::currentThread() == this)
        return;
    // wait() returns true at once for a thread that was never started or has ended. Otherwise each
    // 5 ms slice that times out gives the worker's pending GUI-thread calls a turn.
    while (!wait(5))
        Detail::serveWorkerCalls();
    Detail::raceCheckerAcquire(this);
}

ThreadMouseAction::TypeMouseAction ThreadMouseAction::getMouseActionType() const {
    return type_;
}

void ThreadMouseAction::setMouseActionType(const TypeMouseAction& type) {
    type_ = type;
}

QString ThreadMouseAction::getWidgetHierarchyName() const {
    return widgetHierarchyName_;
}

void ThreadMouseAction::setWidgetHierarchyName(const QString& name) {
    widgetHierarchyName_ = name;
}

QString ThreadMouseAction::getDestinationWidgetHierarchyName() const {
    return destinationWidgetHierarchyName_;
}

void ThreadMouseAction::setDestinationWidgetHierarchyName(const QString& name) {
    destinationWidgetHierarchyName_ = name;
}

QPoint ThreadMouseAction::getWidgetPoint() const {
    return widgetPoint_;
}

void ThreadMouseAction::setWidgetPoint(const QPoint& point) {
    widgetPoint_ = point;
}

QPoint ThreadMouseAction::getDestinationWidgetPoint() const {
    return destinationWidgetPoint_;
}

void ThreadMouseAction::setDestinationWidgetPoint(const QPoint& point) {
    destinationWidgetPoint_ = point;
}

QString ThreadMouseAction::getNextTaskToSetReady() const {
    return nextTaskToSetReady_;
}

void ThreadMouseAction::setNextTaskToSetReady(const QString& taskName) {
    nextTaskToSetReady_ = taskName;
}

QPoint ThreadMouseAction::getPtOffset() const {
    return ptOffset_;
}

// The offset, like the smooth flag, is used by DragAndDropNames alone; a drag between points
// passes neither field on.
void ThreadMouseAction::setPtOffset(const QPoint& offset) {
    ptOffset_ = offset;
}

bool ThreadMouseAction::isSmoothly() const {
    return smoothly_;
}

void ThreadMouseAction::setSmoothly(bool smoothly) {
    smoothly_ = smoothly;
}

// The operation's result is not looked at, so the next task is readied after a failed action too.
void ThreadMouseAction::run() {
    performAction();
    readyNextTask();
    // The destructor's wait orders this run before it; the race checker cannot see that wait.
    Detail::raceCheckerRelease(this);
}

void ThreadMouseAction::performAction() {
    // There is no default case: a value outside 0 to 9, such as 10, moves and clicks nothing, and
    // run() still goes on to ready the next task.
    switch (type_) {
    case MouseMoveToName:
        mouseMove(widgetHierarchyName_);
        break;
    case LeftClickOnName:
        mouseClick(widgetHierarchyName_, kLeft, 1);
        break;
    case RightClickOnName:
        mouseClick(widgetHierarchyName_, kRight, 1);
        break;
    case DragAndDropNames:
        dragAndDrop(widgetHierarchyName_, destinationWidgetHierarchyName_, ptOffset_, smoothly_);
        break;
    case LeftDoubleClickOnName:
        mouseDoubleClick(widgetHierarchyName_, kLeft);
        break;
    case MouseMoveToPoint:
        AMouseMove(widgetPoint_);
        break;
    case LeftClickAtPoint:
        AMouseClick(widgetPoint_, kLeft, 1);
        break;
    case RightClickAtPoint:
        AMouseClick(widgetPoint_, kRight, 1);
        break;
    case DragAndDropPoints:
        dragAndDrop(widgetPoint_, destinationWidgetPoint_, false);
        break;
    case LeftDoubleClickAtPoint:
        AMouseClick(widgetPoint_, kLeft, 2);
        break;
    }
}

void ThreadMouseAction::readyNextTask() {
    if (nextTaskToSetReady_.isEmpty())
        return;
    // The name is looked up now, not when it was set, so the task may be created while the action
    // runs. A name that matches no task is passed over silently.
    TaskSchedulerTask* task =
        TaskScheduler::instance()->findTaskByName(Detail::taskNameBytes(nextTaskToSetReady_));
    if (task && !task->isReady())
        task->setReady(true);
}

} // namespace Vel_Toolkit
