// Base of every message passed between models and listeners: an interface id and a message id.
#pragma once

#include "MvCoreExport.h"

// Messages are passed as const references; answers go into places (pointers) that a message
// carries. Receivers downcast after checking both ids (see the from() helpers of the messages).
class MVCORE_EXPORT Mv_MessageInterface {
public:
    Mv_MessageInterface(int interfaceId, int messageId);
    virtual ~Mv_MessageInterface();

    int interfaceId() const { return interfaceId_; }
    int messageId() const { return messageId_; }
    bool is(int interfaceId, int messageId) const {
        return interfaceId_ == interfaceId && messageId_ == messageId;
    }

private:
    int interfaceId_;
    int messageId_;
};
