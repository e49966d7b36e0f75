// One pointer operation run on a worker thread, which then readies a named scheduler task: for
// drags and clicks while a modal loop holds the GUI thread.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QPoint>
#include <QString>
#include <QThread>

namespace Vel_Toolkit {

// The host creates, fills and starts it; fill it before start(). While it runs, the GUI thread
// must keep processing events (for example waiting in the task scheduler), because the worker
// looks widgets up there.
class VEL_EXPORT ThreadMouseAction : public QThread {
public:
    // A fixed underlying type, so that any int a host passes is a value run() can refuse.
    enum TypeMouseAction : int {
        MouseMoveToName = 0,        // mouseMove(name)
        LeftClickOnName = 1,        // mouseClick(name, left, 1)
        RightClickOnName = 2,       // mouseClick(name, right, 1)
        DragAndDropNames = 3,       // dragAndDrop(name, destination name, offset, smoothly)
        LeftDoubleClickOnName = 4,  // mouseDoubleClick(name, left)
        MouseMoveToPoint = 5,       // AMouseMove(point)
        LeftClickAtPoint = 6,       // AMouseClick(point, left, 1)
        RightClickAtPoint = 7,      // AMouseClick(point, right, 1)
        DragAndDropPoints = 8,      // dragAndDrop(point, destination point, false)
        LeftDoubleClickAtPoint = 9, // AMouseClick(point, left, 2)
    };

    ThreadMouseAction(const TypeMouseAction& type, const QString& name);
    ThreadMouseAction(const TypeMouseAction& type, const QString& name,
                      const QString& destinationName);
    ThreadMouseAction(const TypeMouseAction& type, const QPoint& point);
    ThreadMouseAction(const TypeMouseAction& type, const QPoint& point,
                      const QPoint& destinationPoint);
    // Waits for a running action to end (serving its look-ups meanwhile when on the GUI thread).
    ~ThreadMouseAction() override;

    TypeMouseAction getMouseActionType() const;
    void setMouseActionType(const TypeMouseAction& type);
    QString getWidgetHierarchyName() const;
    void setWidgetHierarchyName(const QString& name);
    QString getDestinationWidgetHierarchyName() const;
    void setDestinationWidgetHierarchyName(const QString& name);
    QPoint getWidgetPoint() const;
    void setWidgetPoint(const QPoint& point);
    QPoint getDestinationWidgetPoint() const;
    void setDestinationWidgetPoint(const QPoint& point);
    QString getNextTaskToSetReady() const;
    void setNextTaskToSetReady(const QString& taskName);
    QPoint getPtOffset() const;
    void setPtOffset(const QPoint& offset);
    bool isSmoothly() const;
    void setSmoothly(bool smoothly);

protected:
    // Performs the action, then readies the next task if it is waiting.
    void run() override;

private:
    void performAction();
    void readyNextTask();

    TypeMouseAction type_;
    QString widgetHierarchyName_;
    QString destinationWidgetHierarchyName_;
    QPoint widgetPoint_;
    QPoint destinationWidgetPoint_;
    QString nextTaskToSetReady_;
    QPoint ptOffset_;
    bool smoothly_ = false;
};

} // namespace Vel_Toolkit
