// The request parser and dispatcher on a table of probe methods: overloads chosen by the JSON
// types, values converted, the error codes, notifications, and a method that throws.
#include "Vel_AutomationProtocol.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

using namespace Vel_Automation;

// Shows which probe ran and with what converted values. It keeps its entries between tests, so it
// is cleared before use.
QStringList calls;

// Returns its own name so that the reply shows which overload was chosen; the log shows the
// converted values. The button is logged as its enum number, 3 for "right" in the test below.
QString byName(const QString& name, Vel_MouseDevice::MouseButton button, short count) {
    calls << QString("name %1 %2 %3").arg(name).arg(button).arg(count);
    return "name";
}
QString byPoint(const QPoint& point, Vel_MouseDevice::MouseButton button, short count) {
    calls << QString("point %1,%2 %3 %4").arg(point.x()).arg(point.y()).arg(button).arg(count);
    return "point";
}
// Both values are logged in hexadecimal, as Qt's key codes are written: Shift (2000000) with Ctrl
// (4000000) gives 6000000.
bool keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    calls << QString("key %1 %2").arg(key, 0, 16).arg(int(modifiers), 0, 16);
    return true;
}
// The size is enough to show that the nested pairs arrived as one list.
int states(const Vel_Toolkit::MenuItemAndStateList& items) {
    return static_cast<int>(items.getSize());
}
void nothing() {
    calls << "nothing";
}
// The exception leaves the probe on purpose: the dispatcher has to catch it and turn it into a
// reply.
bool throws() {
    throw std::runtime_error("probe failure");
}

// Built once and shared. The two "click" entries differ only in their first parameter, text or
// point, so the JSON type of that value alone decides between them.
const Vel_AutomationMethods& probes() {
    static const Vel_AutomationMethods table = [] {
        Vel_AutomationMethods m;
        m.add<QString, const QString&, Vel_MouseDevice::MouseButton, short>("click", &byName);
        m.add<QString, const QPoint&, Vel_MouseDevice::MouseButton, short>("click", &byPoint);
        m.add<bool, Qt::Key, Qt::KeyboardModifiers>("keys", &keys);
        m.add<int, const Vel_Toolkit::MenuItemAndStateList&>("states", &states);
        m.add<void>("nothing", &nothing);
        m.add<bool>("throws", &throws);
        return m;
    }();
    return table;
}

// For requests that must be answered: an empty reply, as a notification gets, fails the newline
// check. A newline ends a message, so a second one inside the reply would split it in two.
const QJsonObject answer(const QByteArray& line) {
    const QByteArray reply = handleRequest(line, probes());
    EXPECT_TRUE(reply.endsWith('\n'));
    EXPECT_EQ(reply.count('\n'), 1) << "one reply is one line";
    return QJsonDocument::fromJson(reply).object();
}

// `params` is pasted in unchanged and must be valid JSON text itself; the id is fixed at 1.
QByteArray request(const QByteArray& method, const QByteArray& params) {
    return R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":)" + params + "}";
}

} // namespace

// Both calls have three parameters, so the count cannot decide: text selects byName, and an object
// with x and y selects byPoint. The negative y checks that the sign survives the conversion.
TEST(AutomationProtocol, ChoosesTheOverloadByTheJsonTypes) {
    calls.clear();
    EXPECT_EQ(answer(request("click", R"(["A.b", "right", 2])"))["result"], "name");
    EXPECT_EQ(answer(request("click", R"([{"x": 3, "y": -4}, "middle", 1])"))["result"], "point");
    EXPECT_EQ(calls, QStringList({"name A.b 3 2", "point 3,-4 2 1"}));
}

TEST(AutomationProtocol, ConvertsKeysModifiersAndItemStates) {
    calls.clear();
    EXPECT_EQ(answer(request("keys", R"(["Key_F5", ["Shift", "Ctrl"]])"))["result"], true);
    // Plain numbers are taken in place of names: 65 is hexadecimal 41, the code of Key_A, and 0
    // means no modifiers.
    EXPECT_EQ(answer(request("keys", R"([65, 0])"))["result"], true);
    EXPECT_EQ(calls, QStringList({"key 1000034 6000000", "key 41 0"}));
    // The outermost array is the parameter list, the next one is the single parameter, and the
    // innermost ones are its text and state pairs.
    EXPECT_EQ(answer(request("states", R"([[["Undo", false], ["Redo", true]]])"))["result"], 2);
}

TEST(AutomationProtocol, RefusesParametersThatDoNotFit) {
    // "click" has two overloads, so a row is refused only if it fits neither. 70000 is a whole
    // number but exceeds the 32767 that a short holds, and must not be cut down to fit.
    const char* const wrong[] = {
        R"(["A", "left"])",         // too few
        R"(["A", "left", 1, 2])",   // too many
        R"(["A", "LEFT", 1])",      // no such button
        R"(["A", "left", 70000])",  // count out of range
        R"(["A", "left", 1.5])",    // not a whole number
        R"([{"x": 1}, "left", 1])", // half a point
        R"([{"x": 1, "y": 2, "z": 3}, "left", 1])",
        R"([null, "left", 1])",
    };
    // The log is cleared once, and the check at the end covers the refusals of "keys" and "states"
    // too.
    calls.clear();
    for (const char* params : wrong) {
        const QJsonObject reply = answer(request("click", params));
        EXPECT_EQ(reply["error"]["code"], kInvalidParams) << params;
        EXPECT_EQ(reply["id"], 1);
    }
    EXPECT_EQ(answer(request("keys", R"(["Key_Nope", []])"))["error"]["code"], kInvalidParams);
    EXPECT_EQ(answer(request("keys", R"(["Key_A", ["Hyper"]])"))["error"]["code"], kInvalidParams);
    // The number 0 does not stand in for false: the state has to be a JSON boolean.
    EXPECT_EQ(answer(request("states", R"([[["Undo", 0]]])"))["error"]["code"], kInvalidParams);
    EXPECT_TRUE(calls.isEmpty()) << "nothing runs with parameters that do not fit";
}

// The codes separate the stages at which a request can fail: text that is not JSON, JSON that is
// no request, an unknown method, parameters that do not fit, and a failure inside the method.
TEST(AutomationProtocol, GivesEachStandardErrorCode) {
    EXPECT_EQ(answer("{not json")["error"]["code"], kParseError);
    EXPECT_EQ(answer("\x01\x02\xff")["error"]["code"], kParseError);
    // The text is valid JSON but no object, hence an invalid request and not a parse error. The
    // array after it is refused in the same way, although the object inside it would be valid
    // alone.
    EXPECT_EQ(answer("42")["error"]["code"], kInvalidRequest);
    EXPECT_EQ(answer(R"([{"jsonrpc":"2.0","id":1,"method":"nothing"}])")["error"]["code"],
              kInvalidRequest);
    EXPECT_EQ(answer(R"({"id":1,"method":"nothing"})")["error"]["code"], kInvalidRequest);
    // An array cannot serve as an id, so it is not echoed and the reply carries null.
    EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":[1],"method":"nothing"})")["id"], QJsonValue());
    // An id no reader holds exactly would come back as another number: refused, not echoed wrong.
    const QJsonObject unmatchable =
        answer(R"({"jsonrpc":"2.0","id":4666666666666666666,"method":"nothing"})");
    // The number lies above 2^62, where neighbouring doubles are 1024 apart, so it would come back
    // rounded.
    EXPECT_EQ(unmatchable["error"]["code"], kInvalidRequest);
    EXPECT_EQ(unmatchable["id"], QJsonValue());
    // This is 2^53, which a double holds exactly, so the id is accepted and echoed.
    EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":9007199254740992,"method":"nothing"})")["id"],
              QJsonValue(9007199254740992.0));
    EXPECT_EQ(answer(request("missing", "[]"))["error"]["code"], kMethodNotFound);
    // Named parameters are a well-formed request that the method cannot take, so the code is that
    // of wrong parameters and not of an invalid request.
    EXPECT_EQ(answer(request("nothing", R"({"a": 1})"))["error"]["code"], kInvalidParams);
    const QJsonObject internal = answer(request("throws", "[]"));
    EXPECT_EQ(internal["error"]["code"], kInternalError);
    // The exception's own text has to reach the client in the message.
    EXPECT_TRUE(internal["error"]["message"].toString().contains("probe failure"));
}

// A request without an id is run but not answered, even when its method does not exist. An id that
// is present but null makes it an ordinary request, which gets a reply with a null id.
TEST(AutomationProtocol, RunsNotificationsWithoutAReply) {
    calls.clear();
    EXPECT_TRUE(handleRequest(R"({"jsonrpc":"2.0","method":"nothing"})", probes()).isEmpty());
    EXPECT_TRUE(handleRequest(R"({"jsonrpc":"2.0","method":"missing"})", probes()).isEmpty());
    // The single entry proves that the first notification really ran, since its empty reply alone
    // could not show that.
    EXPECT_EQ(calls, QStringList({"nothing"}));
    const QJsonObject reply = answer(R"({"jsonrpc":"2.0","id":null,"method":"nothing"})");
    EXPECT_TRUE(reply.contains("result"));
    EXPECT_EQ(reply["id"], QJsonValue());
}

// Leaving out the id silences only valid requests. A malformed one cannot be taken for a
// notification, so it is answered with a null id.
TEST(AutomationProtocol, AnswersAnInvalidRequestWithoutAnIdWithANullId) {
    const char* const invalid[] = {
        "{}",
        R"({"method":"nothing"})",
        R"({"jsonrpc":"2.0","method":1,"params":"bar"})",
        R"({"jsonrpc":"2.0","method":"nothing","params":"bar"})",
        R"({"jsonrpc":"2.0","method":"nothing","params":7})",
        R"({"jsonrpc":"1.0","method":"nothing"})",
        R"({"jsonrpc":"2.0"})",
    };
    calls.clear();
    for (const char* line : invalid) {
        const QJsonObject reply = answer(line);
        EXPECT_EQ(reply["error"]["code"], kInvalidRequest) << line;
        // The member has to be there and be null; a missing one would read as undefined, which is
        // something else.
        EXPECT_TRUE(reply.contains("id") && reply["id"].isNull()) << line;
    }
    EXPECT_EQ(answer(R"({"jsonrpc":"2.0","method":"nothing","params":"bar","id":"x"})")["id"], "x")
        << "a readable id is echoed";
    EXPECT_TRUE(calls.isEmpty()) << "an invalid request runs nothing";
    // Valid requests without an id are notifications whatever their outcome, named parameters
    // (refused as the method's wrong parameters) included.
    EXPECT_TRUE(handleRequest(R"({"jsonrpc":"2.0","method":"nothing","params":{"a":1}})", probes())
                    .isEmpty());
    EXPECT_TRUE(
        handleRequest(R"({"jsonrpc":"2.0","method":"click","params":[1]})", probes()).isEmpty());
}

// A line of blanks would be a parse error if it were parsed, so the invalid-request code shows
// that its length was judged first.
TEST(AutomationProtocol, RefusesALineOverTheLimitUnread) {
    const QByteArray huge(kMaxRequestBytes + 1, ' ');
    EXPECT_EQ(answer(huge)["error"]["code"], kInvalidRequest);
}

// A QJsonObject holds one value per name, so a repeat can only be noticed in the raw text before
// it is parsed.
TEST(AutomationProtocol, RefusesARepeatedMemberBeforeReadingIt) {
    EXPECT_FALSE(hasUniqueMemberNames(R"({"params": [1], "params": [2]})"));
    EXPECT_FALSE(hasUniqueMemberNames(R"({"a": {"b": 1, "b": {}}})"));
    // The escape spells the letter i, so both names are "id": names are compared after their
    // escapes are resolved.
    EXPECT_FALSE(hasUniqueMemberNames(R"({"id": 1, "\u0069d": 2})"));
    // The same name may appear at another depth or in a neighbouring object; only a repeat within
    // one object counts.
    EXPECT_TRUE(hasUniqueMemberNames(R"({"a": {"b": 1}, "b": [{"a": 2}, {"a": 3}]})"));
    // The escaped quotes stay inside the string value, so what looks like a second "a" is not a
    // member name.
    EXPECT_TRUE(hasUniqueMemberNames(R"({"a": "\"a\": 1, \"a\""})"));
    EXPECT_EQ(
        answer(R"({"jsonrpc":"2.0","id":1,"method":"nothing","params":[],"params":[]})")["error"]
                                                                                        ["code"],
        kInvalidRequest);
}
