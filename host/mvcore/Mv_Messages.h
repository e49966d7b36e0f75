// The messages of the simple-value base and notification interfaces that do not depend on the
// value type, and the root notification a model sends when it goes away.
#pragma once

#include "MvCoreExport.h"
#include "Mv_Interfaces.h"
#include "Mv_MessageInterface.h"

#include <QtCore/QVariant>

// Answers the value as a variant into the place (a null place is not answered).
class MVCORE_EXPORT Mv_MsgGetVariant : public Mv_MessageInterface {
public:
    explicit Mv_MsgGetVariant(QVariant* place);
    ~Mv_MsgGetVariant() override;
    QVariant* place() const { return place_; }
    static const Mv_MsgGetVariant* from(const Mv_MessageInterface& message);

private:
    QVariant* place_;
};

// Sets the value from a variant of exactly the value's type; the set result goes into result.
class MVCORE_EXPORT Mv_MsgSetVariant : public Mv_MessageInterface {
public:
    explicit Mv_MsgSetVariant(const QVariant& value, int* result = nullptr);
    ~Mv_MsgSetVariant() override;
    const QVariant& value() const { return value_; }
    int* result() const { return result_; }
    static const Mv_MsgSetVariant* from(const Mv_MessageInterface& message);

private:
    QVariant value_;
    int* result_;
};

// Answers the read-only flag into the place.
class MVCORE_EXPORT Mv_MsgIsReadOnly : public Mv_MessageInterface {
public:
    explicit Mv_MsgIsReadOnly(bool* place);
    ~Mv_MsgIsReadOnly() override;
    bool* place() const { return place_; }
    static const Mv_MsgIsReadOnly* from(const Mv_MessageInterface& message);

private:
    bool* place_;
};

// Notification: the read-only flag changed to readOnly().
class MVCORE_EXPORT Mv_MsgReadOnlyChanged : public Mv_MessageInterface {
public:
    explicit Mv_MsgReadOnlyChanged(bool readOnly);
    ~Mv_MsgReadOnlyChanged() override;
    bool readOnly() const { return readOnly_; }
    static const Mv_MsgReadOnlyChanged* from(const Mv_MessageInterface& message);

private:
    bool readOnly_;
};

// Notification: the value changed. valueInterfaceId() is the typed interface of the value, so a
// receiver can tell a bool notification from a text one before downcasting to the typed message.
class MVCORE_EXPORT Mv_MsgValueChangedBase : public Mv_MessageInterface {
public:
    explicit Mv_MsgValueChangedBase(int valueInterfaceId);
    ~Mv_MsgValueChangedBase() override;
    int valueInterfaceId() const { return valueInterfaceId_; }
    virtual QVariant variantValue() const = 0;
    static const Mv_MsgValueChangedBase* from(const Mv_MessageInterface& message);

private:
    int valueInterfaceId_;
};

// Root notification: the model is being destroyed. Its listeners receive this while they are
// already disconnected (isConnectedToModel() is false, messages to the model are refused).
class MVCORE_EXPORT Mv_MsgModelDestroyed : public Mv_MessageInterface {
public:
    Mv_MsgModelDestroyed();
    ~Mv_MsgModelDestroyed() override;
    static const Mv_MsgModelDestroyed* from(const Mv_MessageInterface& message);
};
