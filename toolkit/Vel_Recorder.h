// The recorder: while it is on, an application-wide event filter turns what a person does in the
// application into steps in the toolkit's own vocabulary, addressed by the inspector's names.
#pragma once

#include "Vel_ToolkitExport.h"
#include "Vel_Waits.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace Vel_Toolkit {

// One recorded step: a toolkit function and its arguments, as the automation protocol writes
// them (names and texts as strings, keys as "Key_Return", buttons as "left", points as QPoint,
// flags as bool, bounds as int). A step with an empty function is a comment only: something
// the recorder saw but cannot replay. `comment` says what to change in the application so that
// the step addresses what the person really used (an object name to set, for instance).
struct VEL_EXPORT Vel_RecordedStep {
    QString function;
    QVariantList arguments;
    QString comment;
};

// The bound that recorded waits are written with.
constexpr int kRecordedWaitTimeoutMs = kDefaultWaitTimeoutMs;

// Starts a fresh recording (steps of an earlier one are dropped): from now on the filter sees
// every input event of the application. False, with a reason, outside the GUI thread of a
// QApplication.
VEL_EXPORT bool startRecording();

// Ends the recording (the filter is removed) and returns its steps; typed text not yet ended by
// another step is the last step. Without a recording, the steps of the last one.
VEL_EXPORT QList<Vel_RecordedStep> stopRecording();

VEL_EXPORT bool isRecording();

// The steps so far, the run of text being typed included (it goes on growing while the person
// types). Recording goes on.
VEL_EXPORT QList<Vel_RecordedStep> recordedSteps();

// Steps as JSON-ready data: maps with "function", "arguments" (points as {"x", "y"}),
// "comment" and "call" (the step as a line of C++).
VEL_EXPORT QVariantList recordedStepsData(const QList<Vel_RecordedStep>& steps);
VEL_EXPORT QVariantList recordedStepsData();
VEL_EXPORT QVariantList stopRecordingData();

// The step as a call of the toolkit, as a C++ script writes it: mouseLeftClick("NameEdit"),
// keyPressAndRelease(Qt::Key_Return, false); a comment step as "// ...".
VEL_EXPORT QString stepCall(const Vel_RecordedStep& step);

} // namespace Vel_Toolkit
