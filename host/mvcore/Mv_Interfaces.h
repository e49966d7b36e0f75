// Interface and message ids of the connection framework, the same in every library.
#pragma once

#include "MvCoreExport.h"

// Fixed ids: templates are instantiated separately in every library (hidden visibility), so an
// id must never come from per-instantiation state.
constexpr int Mv_RootNotificationInterfaceId = 1;        // model lifetime notifications
constexpr int Mv_SimpleValueBaseInterfaceId = 2;         // variant get/set, read-only query
constexpr int Mv_SimpleValueNotificationInterfaceId = 3; // value / read-only changed
constexpr int Mv_BoolValueInterfaceId = 16;              // typed get/set per value type
constexpr int Mv_IntValueInterfaceId = 17;
constexpr int Mv_DoubleValueInterfaceId = 18;
constexpr int Mv_StringValueInterfaceId = 19;
constexpr int Mv_FirstRegisteredInterfaceId = 1000; // other value types, see registeredInterfaceId

// Message ids are distinct across all interfaces.
constexpr int Mv_MsgGetId = 1;
constexpr int Mv_MsgSetId = 2;
constexpr int Mv_MsgGetVariantId = 3;
constexpr int Mv_MsgSetVariantId = 4;
constexpr int Mv_MsgIsReadOnlyId = 5;
constexpr int Mv_MsgValueChangedId = 6;
constexpr int Mv_MsgReadOnlyChangedId = 7;
constexpr int Mv_MsgModelDestroyedId = 8;

namespace Mv_Interfaces {

// The typed interface id of a value type without a fixed id, keyed by its type name: the same
// name gets the same id in every library of the process. Null or empty names give 0.
MVCORE_EXPORT int registeredInterfaceId(const char* typeName);

} // namespace Mv_Interfaces
