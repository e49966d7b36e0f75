// Passes the notifications a listener receives to one handler, together with a context (for
// example the object waiting for a value).
#pragma once

#include "Mv_Interfaces.h"
#include "Mv_MessageInterface.h"

#include <functional>

template <class Context> class Mv_NotificationDispatcher {
public:
    using Handler = std::function<void(Context&, const Mv_MessageInterface&)>;

    void setDefaultHandler(Handler handler) { handler_ = std::move(handler); }
    bool hasHandler() const { return static_cast<bool>(handler_); }

    // True when the message is a simple-value or root notification and a handler received it.
    bool dispatch(Context& context, const Mv_MessageInterface& message) {
        if (!isNotification(message) || !handler_)
            return false;
        const Handler handler = handler_; // a copy: the handler may replace itself
        handler(context, message);
        return true;
    }

    static bool isNotification(const Mv_MessageInterface& message) {
        return message.interfaceId() == Mv_SimpleValueNotificationInterfaceId ||
               message.interfaceId() == Mv_RootNotificationInterfaceId;
    }

private:
    Handler handler_;
};
