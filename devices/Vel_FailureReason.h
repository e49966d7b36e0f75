// Why the last exported call of the calling task failed: one sentence, empty after a success.
#pragma once

#include "Vel_ToolkitExport.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace Vel_Toolkit {

// The reason for the last failed exported call made by the calling task, or empty when that
// call succeeded. Kept per scheduler task (the task running on the GUI thread) and, outside
// any task, per thread: a worker's failures never show in the automation task and the other
// way round. A sentence names the operation, the hierarchy name or item, the part that failed
// and what was found instead.
VEL_EXPORT QString lastFailureReason();

namespace Detail {

// The longest reason kept, in UTF-16 code units: a longer one keeps its start and its end with
// the middle elided and says its full length ("… (12,345 characters in all) …"). A reason
// quotes texts of the application and the caller, which may be of any length.
inline constexpr int kMaxFailureReasonLength = 2000;

// `sentence` as a reason keeps it: itself when within kMaxFailureReasonLength, else elided.
VEL_EXPORT QString boundedReason(const QString& sentence);

// For every toolkit file: set on a failure path, cleared where an exported call starts or
// succeeds. Each reason set is also written to the "vel.toolkit" category at debug level.
VEL_EXPORT void setFailureReason(const QString& sentence);
VEL_EXPORT void clearFailureReason();

// `operation("name"): detail` as the reason; returns false, for `return Detail::fail(...)`.
VEL_EXPORT bool fail(const char* operation, const QString& name, const QString& detail);
// `operation: detail` for calls that take no name; returns false.
VEL_EXPORT bool fail(const char* operation, const QString& detail);

// The last reason's detail: the sentence without its operation and name ("" after success).
VEL_EXPORT QString failureDetail();
// Fails `operation` because of the failure just reported by something it called (a device, a
// look-up): the reason keeps that detail under this operation's name; `fallback` when the
// callee left none. Returns false.
VEL_EXPORT bool failBecauseOfLast(const char* operation, const QString& name,
                                  const QString& fallback);
VEL_EXPORT bool failBecauseOfLast(const char* operation, const QString& fallback);

// Ends an exported call: clears the reason when `ok`, else fails as failBecauseOfLast does.
// Returns `ok`.
VEL_EXPORT bool reportResult(bool ok, const char* operation, const QString& name,
                             const QString& fallback);

// Pieces of sentences.
// A key as reasons name it: its character when it has a printable one, else its code in hex.
VEL_EXPORT QString describeKey(int key);
// A text in double quotes, as names and items are shown in reasons.
VEL_EXPORT QString quoted(const QString& text);
// An object as a reason shows it: its class and its quoted object name, e.g. QLineEdit "Name";
// "nothing" for null.
VEL_EXPORT QString describeObject(const QObject* object);
// A value for a reason: strings quoted, invalid values as "no value".
VEL_EXPORT QString describeValue(const QVariant& value);

} // namespace Detail
} // namespace Vel_Toolkit
