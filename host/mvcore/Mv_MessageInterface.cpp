// Message base; the destructor is the key function, so the vtable lives in MvCore only.
#include "Mv_MessageInterface.h"

Mv_MessageInterface::Mv_MessageInterface(int interfaceId, int messageId)
    : interfaceId_(interfaceId), messageId_(messageId) {}

Mv_MessageInterface::~Mv_MessageInterface() = default;
