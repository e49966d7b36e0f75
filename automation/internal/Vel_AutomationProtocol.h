// JSON-RPC 2.0 over lines: one request in, at most one reply out. Nothing in a request is ever
// evaluated: the method name only selects an entry of the method table.
#pragma once

#include "Vel_AutomationExport.h"
#include "Vel_AutomationMethods.h"

#include <QByteArray>

namespace Vel_Automation {

enum ErrorCode {
    kParseError = -32700,
    kInvalidRequest = -32600,
    kMethodNotFound = -32601,
    kInvalidParams = -32602,
    kInternalError = -32603,
};

// The longest request line accepted, without its newline.
constexpr int kMaxRequestBytes = 1024 * 1024;

// Answers one request line (without its newline). The reply is one line ending in "\n", or
// empty for a notification (a request without an id), which is run and not answered.
VEL_AUTOMATION_EXPORT QByteArray handleRequest(const QByteArray& line,
                                               const Vel_AutomationMethods& methods);

// False when an object in `json` names a member twice. Qt's JSON reader loses the memory of a
// replaced member's array or object, so such a request is refused before Qt reads it. Text that
// is not JSON may pass; the reader refuses it then.
VEL_AUTOMATION_EXPORT bool hasUniqueMemberNames(const QByteArray& json);

// The error reply to a line over kMaxRequestBytes, which is never parsed.
VEL_AUTOMATION_EXPORT QByteArray oversizedRequestReply();

} // namespace Vel_Automation
