// The simple-value model: answers of its message table, set results and notifications.
#include "Mv_TestSupport.h"

#include <Vel_RecordingSession.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks simple-value models over bool, text and double from both sides: messages sent by a
// listener that finds the model by name, and calls made by the model's owner. A set or query
// message goes to the connected model, and the tests compare the handled flag, the place the
// answer lands in, the model's value, the recorded notifications and the assertion reports kept by
// the session. A model is published under its name before the listener connects, since connecting
// is what finds it. The report below is the one expected for a variant of the wrong type.
const Vel_AssertReport kWrongTypeReport{
    "0 && \"Mve_SimpleValue<T,TMvt_Type>::handleMsgSetVariant - Value for variant set operation "
    "is of wrong type!\"",
    "Mve_SimpleValue", 268};

// Differs from the results expected here, 0 for a change, 2 for an equal value and -1 for an
// unanswered helper call, so a place that still holds it shows that nothing was written.
constexpr int kUntouched = -77;

// Type and value together: QVariant's own comparison would convert 1 to true.
QVariant typedText(const QVariant& variant) {
    return QString("%1:%2").arg(variant.typeName(), variant.toString());
}

class MvSimpleValue : public testing::Test {
protected:
    Vel_RecordingSession session;
    const QString name = mvUniqueName("Value");
};

// Set operations on a bool model that starts false.
struct SetCase {
    const char* label;
    bool readOnly;
    bool throughVariant;
    QVariant argument; // a bool for plain sets
    bool handled;
    // Stays kUntouched when the message is refused: a refusal writes no result code.
    int result;
    bool valueAfter;
    std::vector<Mv_Received> notifications;
    int reports;
};

TEST_F(MvSimpleValue, SetTable) {
    // A read-only model refuses before the variant's type is looked at: the text variant raises
    // one report on a writable model and none on a read-only one. It also refuses an equal value,
    // where a writable model handles the message and answers 2. The variant's type has to match
    // exactly, so the text "true" and the int 1 are refused although QVariant could convert both
    // to bool.
    const std::vector<SetCase> cases = {
        {"equal value", false, false, false, true, 2, false, {}, 0},
        {"new value", false, false, true, true, 0, true, {mvValueChanged(true)}, 0},
        {"variant equal value", false, true, false, true, 2, false, {}, 0},
        {"variant new value", false, true, true, true, 0, true, {mvValueChanged(true)}, 0},
        {"variant of text", false, true, QString("true"), false, kUntouched, false, {}, 1},
        {"variant of int", false, true, 1, false, kUntouched, false, {}, 1},
        {"invalid variant", false, true, QVariant(), false, kUntouched, false, {}, 1},
        {"read-only new value", true, false, true, false, kUntouched, false, {}, 0},
        {"read-only equal value", true, false, false, false, kUntouched, false, {}, 0},
        {"read-only variant new value", true, true, true, false, kUntouched, false, {}, 0},
        {"read-only variant of text", true, true, QString("x"), false, kUntouched, false, {}, 0},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, the report of "variant of text" would still be counted in the rows after
        // it.
        session.clear();
        Mve_SimpleValue<bool> model(false, c.readOnly);
        // The name is set before publishing, and the recorder below connects while it is
        // constructed, so both have to come first. A new model and name per row keep a change made
        // by one row out of the next.
        model.SetConnectionName(mvUniqueName("SetTable"));
        model.Publish(Mv_ConnectionDict::Singleton());
        Mv_RecordingListener recorder(model.connectionName());
        int result = kUntouched;
        const bool handled = c.throughVariant
                                 ? recorder.listener.SendMessageToModel(
                                       Mvt_Bool::MsgSetVariant(c.argument, &result), true)
                                 : recorder.listener.SendMessageToModel(
                                       Mvt_Bool::MsgSet(c.argument.toBool(), &result), true);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(model.value(), c.valueAfter);
        EXPECT_EQ(recorder.received, c.notifications);
        EXPECT_EQ(session.reports(), std::vector<Vel_AssertReport>(c.reports, kWrongTypeReport));
    }
}

// The result pointer may be left out, for plain and variant sets alike: both messages still change
// the value and notify, in the order sent.
TEST_F(MvSimpleValue, SetWithoutResultPlace) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    Mv_RecordingListener recorder(name);
    EXPECT_TRUE(recorder.listener.SendMessageToModel(Mvt_Bool::MsgSet(true), true));
    EXPECT_TRUE(recorder.listener.SendMessageToModel(Mvt_Bool::MsgSetVariant(false), false));
    EXPECT_FALSE(model.value());
    EXPECT_EQ(recorder.received,
              (std::vector<Mv_Received>{mvValueChanged(true), mvValueChanged(false)}));
}

// Queries answered by a bool model holding true, read-only.
struct QueryCase {
    const char* label;
    std::function<bool(Mv_ListenerBase&)> send; // the handled flag
    std::function<QVariant()> answer;           // what landed in the place
    bool handled;
    QVariant expected;
};

TEST_F(MvSimpleValue, QueryTable) {
    bool boolPlace = false;
    QString textPlace;
    QVariant variantPlace;
    bool readOnlyPlace = false;
    const auto sendMessage = [](const Mv_MessageInterface& message) {
        // The message is captured by reference, so it has to outlive the table; named locals do, a
        // temporary would not.
        return [&message](Mv_ListenerBase& l) { return l.SendMessageToModel(message, true); };
    };
    const Mvt_Bool::MsgGet get(&boolPlace);
    const Mvt_Bool::MsgGet getNull(nullptr);
    const Mvt_Bool::MsgGetVariant getVariant(&variantPlace);
    const Mvt_Bool::MsgIsReadOnly isReadOnly(&readOnlyPlace);
    const Mvt_Text::MsgGet getAsText(&textPlace);
    const Mvt_SimpleValue<int>::MsgSet setAsInt(5);
    // Carries the id of a get under an interface the model does not answer, so a match on the
    // message id alone would wrongly handle it.
    const Mv_MessageInterface foreign(4711, Mv_MsgGetId);
    const Mvt_Bool::MsgValueChanged notification(false);
    const std::vector<QueryCase> cases = {
        {"get", sendMessage(get), [&] { return QVariant(boolPlace); }, true, true},
        {"get without place", sendMessage(getNull), [] { return QVariant(); }, false, QVariant()},
        {"variant get", sendMessage(getVariant), [&] { return typedText(variantPlace); }, true,
         "bool:true"},
        {"read-only query", sendMessage(isReadOnly), [&] { return QVariant(readOnlyPlace); }, true,
         true},
        {"get of another value type", sendMessage(getAsText), [&] { return QVariant(textPlace); },
         false, QString("default")},
        {"set of another value type", sendMessage(setAsInt), [] { return QVariant(); }, false,
         QVariant()},
        {"message of a foreign interface", sendMessage(foreign), [] { return QVariant(); }, false,
         QVariant()},
        {"notification sent to the model", sendMessage(notification), [] { return QVariant(); },
         false, QVariant()},
    };
    Mve_SimpleValue<bool> model(true, true);
    mvPublish(model, name);
    Mv_RecordingListener recorder(name);
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each place is reset to something other than the answer, false where the model holds true
        // and is read-only, so a place left over from an earlier row or never written cannot pass.
        boolPlace = false;
        textPlace = "default";
        variantPlace = QVariant();
        readOnlyPlace = false;
        EXPECT_EQ(c.send(recorder.listener), c.handled);
        EXPECT_EQ(c.answer(), c.expected);
    }
    EXPECT_TRUE(model.value());
    EXPECT_TRUE(recorder.received.empty());
}

TEST_F(MvSimpleValue, UnansweredBoolGetLeavesThePlaceAsItWas) {
    Mv_BoolListener unconnected(mvUniqueName("Nobody"));
    unconnected.connect(Mv_ConnectionEnvironment::blankEnvironment());
    // Both starting values are needed: with false alone, a place overwritten with false would look
    // untouched.
    for (bool before : {false, true}) {
        bool place = before;
        EXPECT_FALSE(unconnected.SendMessageToModel(Mvt_Bool::MsgGet(&place), true));
        EXPECT_EQ(place, before);
    }
}

TEST_F(MvSimpleValue, TextGetKeepsTheDefaultUnlessAModelAnswers) {
    Mv_TextListener listener(name);
    QString place = "caller default";
    listener.connect(Mv_ConnectionEnvironment::blankEnvironment());
    EXPECT_FALSE(listener.SendMessageToModel(Mvt_Text::MsgGet(&place), false));
    EXPECT_EQ(place, "caller default");

    Mve_SimpleValue<QString> model("AutomationTask");
    mvPublish(model, name);
    // The first connect found no model under the name, so the listener connects again now that one
    // is published.
    ASSERT_TRUE(listener.connect(Mv_ConnectionEnvironment::blankEnvironment()));
    EXPECT_TRUE(listener.SendMessageToModel(Mvt_Text::MsgGet(&place), false));
    EXPECT_EQ(place, "AutomationTask");
}

TEST_F(MvSimpleValue, TextModelSetsAndRefusesOtherVariantTypes) {
    Mve_SimpleValue<QString> model;
    mvPublish(model, name);
    Mv_TextListener listener(name);
    listener.connect(Mv_ConnectionEnvironment::blankEnvironment());
    EXPECT_EQ(listener.setValue("first"), 0);
    EXPECT_EQ(listener.setValue("first"), 2);
    int result = kUntouched;
    // The bool is refused rather than converted to the text "true", and the refusal leaves exactly
    // one report.
    EXPECT_FALSE(listener.SendMessageToModel(Mvt_Text::MsgSetVariant(true, &result), true));
    EXPECT_EQ(result, kUntouched);
    EXPECT_EQ(model.value(), "first");
    EXPECT_EQ(session.reports(), std::vector<Vel_AssertReport>{kWrongTypeReport});
    EXPECT_TRUE(
        listener.SendMessageToModel(Mvt_Text::MsgSetVariant(QString("second"), &result), true));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(model.value(), "second");
}

TEST_F(MvSimpleValue, OwnerSetNotifiesOnlyRealChanges) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    Mv_RecordingListener first(name);
    Mv_RecordingListener second(name);
    // The four calls go false to false, false to true, true to true and true to false; only the
    // second and fourth change the value, and both listeners receive those two changes in order.
    EXPECT_EQ(model.setValue(false), 2);
    EXPECT_EQ(model.setValue(true), 0);
    EXPECT_EQ(model.setValue(true), 2);
    EXPECT_EQ(model.setValue(false), 0);
    const std::vector<Mv_Received> expected{mvValueChanged(true), mvValueChanged(false)};
    EXPECT_EQ(first.received, expected);
    EXPECT_EQ(second.received, expected);
}

// Read-only binds the messages of listeners, refused in SetTable, and not the owner's direct call,
// which still notifies.
TEST_F(MvSimpleValue, OwnerMaySetAReadOnlyModel) {
    Mve_SimpleValue<bool> model(false, true);
    mvPublish(model, name);
    Mv_RecordingListener recorder(name);
    EXPECT_EQ(model.setValue(true), 0);
    EXPECT_TRUE(model.value());
    EXPECT_EQ(recorder.received, std::vector<Mv_Received>{mvValueChanged(true)});
}

TEST_F(MvSimpleValue, ReadOnlyChangesAreNotifiedOnce) {
    Mve_SimpleValue<bool> model;
    mvPublish(model, name);
    Mv_RecordingListener recorder(name);
    // The model starts writable, so this call and the third change nothing, which leaves one
    // notification for true and one for false.
    model.setReadOnly(false);
    model.setReadOnly(true);
    model.setReadOnly(true);
    EXPECT_TRUE(model.isReadOnly());
    model.setReadOnly(false);
    EXPECT_EQ(recorder.received,
              (std::vector<Mv_Received>{mvReadOnlyChanged(true), mvReadOnlyChanged(false)}));
    bool place = true;
    EXPECT_TRUE(recorder.listener.SendMessageToModel(Mvt_Bool::MsgIsReadOnly(&place), true));
    EXPECT_FALSE(place);
}

TEST_F(MvSimpleValue, ValueChangedNotificationIsTyped) {
    const Mvt_Bool::MsgValueChanged boolChange(true);
    const Mvt_Text::MsgValueChanged textChange("on");
    // from gives null for a message of another type, so the pointer is asserted before it is used.
    // Bool value changes and read-only changes share one interface id, so that id alone does not
    // tell a message's type.
    ASSERT_NE(Mvt_Bool::MsgValueChanged::from(boolChange), nullptr);
    EXPECT_TRUE(Mvt_Bool::MsgValueChanged::from(boolChange)->value());
    EXPECT_EQ(Mvt_Bool::MsgValueChanged::from(textChange), nullptr);
    EXPECT_EQ(Mvt_Text::MsgValueChanged::from(textChange)->value(), "on");
    EXPECT_EQ(Mvt_Bool::MsgGet::from(boolChange), nullptr);
    EXPECT_EQ(boolChange.interfaceId(), Mv_SimpleValueNotificationInterfaceId);
    EXPECT_EQ(Mv_MsgReadOnlyChanged(true).interfaceId(), Mv_SimpleValueNotificationInterfaceId);
    EXPECT_EQ(Mv_MsgGetVariant(nullptr).interfaceId(), Mv_SimpleValueBaseInterfaceId);
}

TEST_F(MvSimpleValue, TypedInterfacesAreDistinct) {
    const std::vector<int> ids{Mvt_Bool::interfaceId(),
                               Mvt_SimpleValue<int>::interfaceId(),
                               Mvt_SimpleValue<double>::interfaceId(),
                               Mvt_Text::interfaceId(),
                               Mvt_SimpleValue<qint64>::interfaceId(),
                               Mv_SimpleValueBaseInterfaceId,
                               Mv_SimpleValueNotificationInterfaceId,
                               Mv_RootNotificationInterfaceId};
    // Compares each pair once, 28 for the 8 ids, since two value types sharing an id would let a
    // model answer messages of the other.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_NE(ids[i], ids[j]) << i << " " << j;
    EXPECT_EQ(Mvt_SimpleValue<qint64>::interfaceId(), Mvt_SimpleValue<qint64>::interfaceId());
    EXPECT_EQ(Mv_Interfaces::registeredInterfaceId(nullptr), 0);
    EXPECT_EQ(Mv_Interfaces::registeredInterfaceId(""), 0);
}

TEST_F(MvSimpleValue, DoubleModelAnswersItsOwnInterface) {
    Mve_SimpleValue<double> model(0.5);
    mvPublish(model, name);
    Mv_ConnectionToModel<Mvt_SimpleValue<double>> listener(name);
    listener.connect(Mv_ConnectionEnvironment::blankEnvironment());
    double place = 0;
    EXPECT_TRUE(listener.getValue(&place));
    EXPECT_EQ(place, 0.5);
    EXPECT_EQ(listener.setValue(2.25), 0);
    EXPECT_EQ(model.value(), 2.25);
    int notHandled = 0;
    EXPECT_FALSE(listener.SendMessageToModel(Mvt_SimpleValue<int>::MsgGet(&notHandled), true));
}

TEST_F(MvSimpleValue, ListenerSetHelperReportsUnanswered) {
    Mve_SimpleValue<bool> model(false, true);
    mvPublish(model, name);
    Mv_BoolListener listener(name);
    // The helper gives -1 both here and for the read-only model below, so the code alone does not
    // tell a missing connection from a refusal.
    EXPECT_EQ(listener.setValue(true), -1) << "not connected";
    listener.connect(Mv_ConnectionEnvironment::blankEnvironment());
    EXPECT_EQ(listener.setValue(true), -1) << "read-only";
    EXPECT_FALSE(listener.getValue(nullptr));
}

} // namespace
