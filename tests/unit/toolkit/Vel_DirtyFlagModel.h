// A published boolean dirty flag that counts how often its value is read.
#pragma once

#include <Mv_ConnectionDict.h>
#include <Mve_SimpleValue.h>

#include <QString>

// Publishes a boolean when it is constructed and counts each MsgGet that arrives before passing
// the message on to the base class, so that counting does not change the answer. Comparing two
// counts shows whether a call read the flag.
class Vel_DirtyFlagModel : public Mve_SimpleValue<bool> {
public:
    explicit Vel_DirtyFlagModel(const QString& connectionName, bool value = false)
        : Mve_SimpleValue<bool>(value) {
        SetConnectionName(connectionName);
        published_ = Publish(Mv_ConnectionDict::Singleton());
    }

    bool isPublished() const { return published_; }
    int getCount() const { return gets_; }

protected:
    bool handleMessage(const Mv_MessageInterface& message, bool synchronous) override {
        if (Mvt_SimpleValue<bool>::MsgGet::from(message))
            ++gets_;
        return Mve_SimpleValue<bool>::handleMessage(message, synchronous);
    }

private:
    bool published_ = false;
    int gets_ = 0;
};
