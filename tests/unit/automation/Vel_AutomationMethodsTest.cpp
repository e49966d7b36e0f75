// The method table on probe methods: defaults fill a shorter call, a misfit names the parameter
// and the type it wanted, bounds refuse larger values before anything runs, and the description
// gives names, types, defaults and bounds.
#include "Vel_AutomationMethods.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace Vel_Automation;

// The probes log their runs here, and the log outlives a test, so a test that reads it clears it
// first.
QStringList calls;

// The flag is logged as 0 or 1, so typed("a", false) leaves "a 0" and a filled-in default can be
// told from a given value.
bool typed(const QString& text, bool keypad) {
    calls << QString("%1 %2").arg(text).arg(keypad);
    return true;
}
bool repeated(int count) {
    calls << QString::number(count);
    return true;
}
bool onName(const QString& name, const QString& destination) {
    calls << name + ">" + destination;
    return true;
}
bool onPoint(const QPoint& point) {
    calls << QString("%1,%2").arg(point.x()).arg(point.y());
    return true;
}

// The table is built on the first call and then shared read-only. "drag" is added twice on
// purpose: the two overloads differ in parameter count and type, which the misfit and description
// tests rely on.
const Vel_AutomationMethods& probes() {
    static const Vel_AutomationMethods table = [] {
        Vel_AutomationMethods m;
        m.setFamily("probes");
        m.add("type", &typed, {"text", {"keypad", false}}, "Types.");
        m.add("repeat", &repeated, {Parameter::bounded("count", 10)}, "Repeats.");
        m.add("drag", &onName, {"name", "destination"}, "By name.");
        m.add("drag", &onPoint, {"point"}, "By point.");
        return m;
    }();
    return table;
}

// Pairs the outcome with the misfit that the table fills in through a pointer. A probe's return
// value is not kept, since the tests read `calls` instead.
struct Called {
    Vel_AutomationMethods::Outcome outcome;
    Vel_AutomationMethods::Misfit misfit;
};

// Runs one probe by name. `misfit` starts out default-constructed and tells something only when
// the outcome is WrongParameters.
Called call(const QString& name, const QJsonArray& params) {
    QJsonValue result;
    Called called;
    called.outcome = probes().call(name, params, result, &called.misfit);
    return called;
}

} // namespace

// One parameter given leaves `keypad` to its default false and logs "a 0"; two given override it
// and log "b 1".
TEST(AutomationMethods, FillsDefaultsOfAShorterCall) {
    calls.clear();
    EXPECT_EQ(call("type", {"a"}).outcome, Vel_AutomationMethods::Outcome::Done);
    EXPECT_EQ(call("type", {"b", true}).outcome, Vel_AutomationMethods::Outcome::Done);
    EXPECT_EQ(calls, QStringList({"a 0", "b 1"}));
}

TEST(AutomationMethods, NamesTheParameterThatDoesNotFit) {
    // `why` is only a fragment to be found in the message, while `parameter` and `overBound` are
    // compared exactly.
    struct Case {
        const char* method;
        QJsonArray params;
        const char* why;
        const char* parameter;
        bool overBound;
    };
    // With too many parameters no single one is at fault, so the expected name is empty. The
    // overlong text is 65537 characters, one past its bound, and `overBound` is true just for the
    // two rows whose type fits but whose size does not.
    const Case cases[] = {
        {"type", {}, "parameter 1 (text) is missing", "text", false},
        {"type", {"a", "no"}, "parameter 2 (keypad) must be boolean", "keypad", false},
        {"type", {"a", true, 3}, "takes at most 2 parameters, 3 given", "", false},
        {"repeat", {11}, "parameter 1 (count) is 11, over its bound 10", "count", true},
        {"type", {QString(kMaxTextLength + 1, 'x')}, "over its bound 65536", "text", true},
        // Of two overloads, the one that takes as many parameters as were given speaks.
        {"drag", {"a", 2}, "parameter 2 (destination) must be text", "destination", false},
        {"drag", {5}, "parameter 1 (point) must be point", "point", false},
    };
    // Cleared before the loop and not inside it, so that the check at the end covers the whole
    // table of misfits.
    calls.clear();
    for (const Case& c : cases) {
        const Called called = call(c.method, c.params);
        EXPECT_EQ(called.outcome, Vel_AutomationMethods::Outcome::WrongParameters) << c.why;
        EXPECT_TRUE(called.misfit.why.contains(c.why)) << called.misfit.why.toStdString();
        EXPECT_EQ(called.misfit.parameter, c.parameter) << c.why;
        EXPECT_EQ(called.misfit.overBound, c.overBound) << c.why;
    }
    // Ten is exactly the bound and is accepted, so the bound is inclusive. Its log entry is then
    // the only one, which proves that none of the seven misfits reached a probe.
    EXPECT_EQ(call("repeat", {10}).outcome, Vel_AutomationMethods::Outcome::Done);
    EXPECT_EQ(calls, QStringList({"10"})) << "nothing runs with parameters that do not fit";
}

// The description does not follow the order of adding: "type" was added first and comes last, at
// 3, with "repeat" at 2 and the two "drag" overloads before them. The indices below depend on that
// order.
TEST(AutomationMethods, DescribesEveryOverload) {
    const QJsonArray described = probes().describe();
    ASSERT_EQ(described.size(), 4);
    const QJsonObject type = described.at(3).toObject();
    EXPECT_EQ(type["name"], "type");
    EXPECT_EQ(type["family"], "probes");
    EXPECT_EQ(type["summary"], "Types.");
    EXPECT_EQ(type["result"], "boolean");
    EXPECT_EQ(type["failure"], "false");
    const QJsonArray parameters = type["parameters"].toArray();
    // Whole objects are compared, so a stray member fails as well: `text` must show no default.
    // Its maximum appears although the probe table gave none, so text parameters are bounded
    // without asking.
    EXPECT_EQ(parameters.at(0).toObject(),
              (QJsonObject{{"name", "text"}, {"type", "text"}, {"maximum", kMaxTextLength}}));
    EXPECT_EQ(parameters.at(1).toObject(),
              (QJsonObject{{"name", "keypad"}, {"type", "boolean"}, {"default", false}}));
    EXPECT_EQ(described.at(2).toObject()["parameters"].toArray().at(0).toObject()["maximum"], 10);
    // Overloads of one name are listed in the order in which they were added.
    EXPECT_EQ(probes().signatures("drag"), QStringList({"drag(text, text)", "drag(point)"}));
}

TEST(AutomationMethods, BoundsTheStandardCountsAndTimes) {
    // Every integer parameter of a count or a time over the socket has a bound.
    for (const QJsonValue entry : Vel_AutomationMethods::standard().describe()) {
        for (const QJsonValue parameter : entry.toObject()["parameters"].toArray()) {
            const QJsonObject p = parameter.toObject();
            const QString name = p["name"].toString();
            // A parameter without a maximum reads as an undefined value, which toInt() turns into
            // 0, so a missing bound fails the check just as a bound of zero would.
            if (name == "count" || name == "timeout_ms") {
                EXPECT_GT(p["maximum"].toInt(), 0)
                    << entry.toObject()["name"].toString().toStdString();
            }
        }
    }
}

// A string is written as one, the empty text also when it is a null string (a cell or property
// that was never set); JSON null stays for no value at all.
TEST(AutomationValues, EmptyAndNullStringsAreTheEmptyTextAndNoValueIsNull) {
    // The last two rows put a null string inside a list and a map, where it has to become "" as
    // well and not null.
    const struct {
        QVariant value;
        QJsonValue json;
    } cases[] = {
        {QVariant(QString()), QJsonValue(QString(""))},
        {QVariant(QString("")), QJsonValue(QString(""))},
        {QVariant(QString("a")), QJsonValue(QString("a"))},
        {QVariant(), QJsonValue()},
        {QVariant(QStringList{QString(), "b"}), QJsonArray{"", "b"}},
        {QVariant(QVariantMap{{"text", QString()}}), QJsonObject{{"text", ""}}},
    };
    // An invalid QVariant has no type name, and the fallback keeps a null pointer out of the
    // trace.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.typeName() ? c.value.typeName() : "invalid");
        // QJsonValue compares the type along with the value, so null and "" are different here.
        EXPECT_EQ(variantToJson(c.value), c.json);
    }
}
