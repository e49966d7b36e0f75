#include "Vel_AutomationMethods.h"

#include "Vel_AutomationDrags.h"

#include "Vel_Accelerators.h"
#include "Vel_ActivateWindow.h"
#include "Vel_FailureReason.h"
#include "Vel_HierarchyNames.h"
#include "Vel_Inspector.h"
#include "Vel_ItemTexts.h"
#include "Vel_KeyOperations.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"
#include "Vel_Recorder.h"
#include "Vel_Scheduling.h"
#include "Vel_Settle.h"
#include "Vel_TreeOperations.h"
#include "Vel_Waits.h"
#include "Vel_WidgetAddressing.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>

namespace {

using namespace Vel_Automation;
using Vel_Toolkit::MouseButton;

// What a client checks first; raised when a method changes its meaning.
const int kProtocolVersion = 1;

QJsonValue version() {
    return QJsonObject{{"protocol", kProtocolVersion},
                       {"toolkit", QStringLiteral(VEL_TOOLKIT_VERSION)}};
}

QJsonValue pngBase64(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return QJsonValue();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, "PNG"))
        return QJsonValue();
    return QString::fromLatin1(png.toBase64());
}

QJsonValue screenshotOfScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? pngBase64(screen->grabWindow(0)) : QJsonValue();
}

QJsonValue screenshotOfWidget(const QString& name) {
    QWidget* widget = Vel_Toolkit::fullyResolveNameToWidget(name);
    return widget ? pngBase64(widget->grab()) : QJsonValue();
}

// The value arrives as JSON: it is made into the property's own type before it is compared.
bool waitForPropertyValue(const QString& name, const char* property, const QJsonValue& value,
                          int timeoutMs) {
    const QVariant current = Vel_Toolkit::widgetProperty(name, property);
    const QVariant wanted =
        jsonToVariant(value, current.isValid() ? current.userType() : QMetaType::UnknownType);
    return Vel_Toolkit::waitForProperty(name, property, wanted, timeoutMs);
}

bool waitForPropertyValueDefault(const QString& name, const char* property,
                                 const QJsonValue& value) {
    return waitForPropertyValue(name, property, value, Vel_Toolkit::kDefaultWaitTimeoutMs);
}

bool activateWindowDefault(const QString& name) {
    return Vel_Toolkit::activateWindow(name);
}

bool waitForWidgetDefault(const QString& name) {
    return Vel_Toolkit::waitForWidget(name);
}

bool waitForWidgetGoneDefault(const QString& name) {
    return Vel_Toolkit::waitForWidgetGone(name);
}

// A name, or null where the inspector found none (lastFailureReason says why).
QJsonValue nameOrNull(const QString& name) {
    return name.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
}

// A name that resolves to nothing keeps the resolution's reason.
QJsonValue hierarchyNameOfName(const QString& name) {
    QWidget* widget = Vel_Toolkit::fullyResolveNameToWidget(name);
    return widget ? nameOrNull(Vel_Toolkit::hierarchyNameOf(widget)) : QJsonValue(QJsonValue::Null);
}

QJsonValue nameAtPoint(int x, int y) {
    return nameOrNull(Vel_Toolkit::nameAt(x, y));
}

QJsonValue pickedName(int timeoutMs) {
    return nameOrNull(Vel_Toolkit::pickWidget(timeoutMs));
}

QJsonValue parseNode(const QString& name) {
    QString node;
    QString remaining;
    const bool parsed = Vel_Toolkit::parseHierarchyNode(name, node, remaining);
    return QJsonObject{{"result", parsed}, {"node", node}, {"remainingName", remaining}};
}

QJsonValue findByName(const QString& name) {
    const Rox_PointOfInterest poi = Vel_Toolkit::find(name, nullptr);
    if (!poi.getWidget())
        return QJsonValue();
    const QPoint point = poi.getScreenCoordinates();
    return QJsonObject{
        {"x", point.x()}, {"y", point.y()}, {"widget", widgetToJson(poi.getWidget())}};
}

VirtualKeyEntry virtualKeyOf(Qt::Key key, bool keypad) {
    return lookupVirtualKey(key, keypad);
}

// The devices' own operations, without the settles of the key and pointer functions; a
// callback cannot come over the socket, so none is given.
bool keyboardPress(Qt::Key key, bool keypad, bool capsLockToggled) {
    return Vel_KeyboardDevice::keyboard().press(key, keypad, capsLockToggled);
}
bool keyboardRelease(Qt::Key key, bool keypad, bool capsLockToggled) {
    return Vel_KeyboardDevice::keyboard().release(key, keypad, capsLockToggled);
}
bool keyboardType(const QString& text, bool keypad) {
    return Vel_KeyboardDevice::keyboard().type(text, keypad, boost::function<void()>());
}
bool mouseDevicePress(MouseButton button) {
    return Vel_MouseDevice::mouse().press(button);
}
bool mouseDeviceRelease(MouseButton button) {
    return Vel_MouseDevice::mouse().release(button);
}
bool mouseDeviceMove(const QPoint& point) {
    return Vel_MouseDevice::mouse().move(point);
}
bool mouseDeviceWalk(const QPoint& from, const QPoint& to, bool processEvents) {
    return Vel_MouseDevice::mouse().walk(from, to, boost::function<void()>(), processEvents);
}

bool mousePressOnName(const QString& name, MouseButton button) {
    return Vel_Toolkit::mousePress(Vel_Toolkit::find(name, nullptr), button);
}

// The rows as arrays of texts, and how many were left out; null when the name holds no items.
QJsonValue itemTextsOf(const QString& name) {
    int more = 0;
    const QVector<QStringList> rows = Vel_Toolkit::itemTexts(name, &more);
    if (!Vel_Toolkit::lastFailureReason().isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonArray array;
    for (const QStringList& row : rows)
        array.append(QJsonArray::fromStringList(row));
    return QJsonObject{{"rows", array}, {"more", more}};
}

Vel_AutomationMethods makeStandard() {
    Vel_AutomationMethods m;
    m.add<QJsonValue>("version", &version);
    m.add<QJsonValue>("screenshot", &screenshotOfScreen);
    m.add<QJsonValue, const QString&>("screenshot", &screenshotOfWidget);

    // devices: Class.function
    m.add<bool, Qt::Key, bool, bool>("Vel_KeyboardDevice.press", &keyboardPress);
    m.add<bool, Qt::Key, bool, bool>("Vel_KeyboardDevice.release", &keyboardRelease);
    m.add<bool, const QString&, bool>("Vel_KeyboardDevice.type", &keyboardType);
    m.add<bool, MouseButton>("Vel_MouseDevice.press", &mouseDevicePress);
    m.add<bool, MouseButton>("Vel_MouseDevice.release", &mouseDeviceRelease);
    m.add<bool, const QPoint&>("Vel_MouseDevice.move", &mouseDeviceMove);
    m.add<bool, const QPoint&, const QPoint&, bool>("Vel_MouseDevice.walk", &mouseDeviceWalk);

    // keyboard
    m.add<VirtualKeyEntry, Qt::Key, bool>("lookupVirtualKey", &virtualKeyOf);
    m.add<bool, Qt::Key, bool>("keyPress", &Vel_Toolkit::keyPress);
    m.add<bool, Qt::Key, bool>("keyRelease", &Vel_Toolkit::keyRelease);
    m.add<bool, Qt::Key, bool>("keyPressAndRelease", &Vel_Toolkit::keyPressAndRelease);
    m.add<bool, int>("keyDelete", &Vel_Toolkit::keyDelete);
    m.add<bool, const QString&, bool>("keyType", &Vel_Toolkit::keyType);
    m.add<bool, const QString&>("keyAccel", &Vel_Toolkit::keyAccel);
    m.add<bool, const QString&, Qt::KeyboardModifiers, bool>("typeWithModifiers",
                                                             &Vel_Toolkit::typeWithModifiers);

    // pointer: by hierarchy name where the C++ function takes a point of interest
    m.add<bool, const QString&>("mouseMove", &Vel_Toolkit::mouseMove);
    m.add<bool, QPoint>("AMouseMove", &Vel_Toolkit::AMouseMove);
    m.add<bool, const QString&, MouseButton, short>("mouseClick", &Vel_Toolkit::mouseClick);
    m.add<bool, QPoint, MouseButton, short>("AMouseClick", &Vel_Toolkit::AMouseClick);
    m.add<bool, const QString&, MouseButton>("mouseDoubleClick", &Vel_Toolkit::mouseDoubleClick);
    m.add<bool, const QString&, MouseButton>("mousePress", &mousePressOnName);
    m.add<bool, MouseButton>("mouseRelease", &Vel_Toolkit::mouseRelease);
    m.add<bool, const QString&>("mouseLeftClick", &Vel_Toolkit::mouseLeftClick);
    m.add<bool, const QString&>("mouseRightClick", &Vel_Toolkit::mouseRightClick);
    m.add<bool, const QString&>("mouseLeftDoubleClick", &Vel_Toolkit::mouseLeftDoubleClick);
    m.add<bool, const QString&>("mouseRightDoubleClick", &Vel_Toolkit::mouseRightDoubleClick);
    m.add<bool, const QString&>("revealWidget", &Vel_Toolkit::revealWidget);

    // drag and drop, as threaded mouse actions
    m.add<void, const QPoint&, const QPoint&, bool>("dragAndDrop", &dragPoints);
    m.add<void, const QString&, const QString&, const QPoint&, bool>("dragAndDrop", &dragNames);
    m.add<void, const QString&, const QPoint&, bool>("dragAndDrop", &dragNameByOffset);
    m.add<void, const QString&, const QString&>("dragAndDropSmoothly", &dragNamesSmoothly);

    // widget addressing
    m.add<QJsonValue, const QString&>("parseHierarchyNode", &parseNode);
    m.add<QWidget*, const QString&>("fullyResolveNameToWidget",
                                    &Vel_Toolkit::fullyResolveNameToWidget);
    m.add<QJsonValue, const QString&>("find", &findByName);
    m.add<void>("maximizeAppMainWindow", &Vel_Toolkit::maximizeAppMainWindow);
    m.add<bool, const QString&>("activateWindow", &activateWindowDefault);
    m.add<bool, const QString&, int>("activateWindow", &Vel_Toolkit::activateWindow);
    m.add<QVariant, const QString&, const char*>("widgetProperty", &Vel_Toolkit::widgetProperty);

    // reasons and waits
    m.add<QString>("lastFailureReason", &Vel_Toolkit::lastFailureReason);
    m.add<bool, const QString&>("waitForWidget", &waitForWidgetDefault);
    m.add<bool, const QString&, int>("waitForWidget", &Vel_Toolkit::waitForWidget);
    m.add<bool, const QString&>("waitForWidgetGone", &waitForWidgetGoneDefault);
    m.add<bool, const QString&, int>("waitForWidgetGone", &Vel_Toolkit::waitForWidgetGone);
    m.add<bool, const QString&, const char*, const QJsonValue&>("waitForProperty",
                                                                &waitForPropertyValueDefault);
    m.add<bool, const QString&, const char*, const QJsonValue&, int>("waitForProperty",
                                                                     &waitForPropertyValue);

    // inspector: a widget is given by a hierarchy name of its own
    m.add<QJsonValue, const QString&>("hierarchyNameOf", &hierarchyNameOfName);
    m.add<QVariantList>("widgetTree", &Vel_Toolkit::widgetTreeData);
    m.add<QVariantList>("widgetTreeData", &Vel_Toolkit::widgetTreeData);
    m.add<QJsonValue, int, int>("nameAt", &nameAtPoint);
    m.add<QJsonValue, int>("pickWidget", &pickedName);

    // recorder: steps as data
    m.add<bool>("startRecording", &Vel_Toolkit::startRecording);
    m.add<QVariantList>("stopRecording", &Vel_Toolkit::stopRecordingData);
    m.add<QVariantList>("recordedSteps",
                        static_cast<QVariantList (*)()>(&Vel_Toolkit::recordedStepsData));
    m.add<bool>("isRecording", &Vel_Toolkit::isRecording);

    // menus
    m.add<bool, const QString&, const QString&>("menuBarSelect", &Vel_Toolkit::menuBarSelect);
    m.add<int, const QString&>("subMenuBarSelect", &Vel_Toolkit::subMenuBarSelect);
    m.add<bool, const QString&, const QString&>("contextMenuSelect",
                                                &Vel_Toolkit::contextMenuSelect);
    m.add<QString, const QString&, const QString&>("isMenuBarItemEnabled",
                                                   &Vel_Toolkit::isMenuBarItemEnabled);
    m.add<QString, const QString&, const QString&>("IsMenuBarItemChecked",
                                                   &Vel_Toolkit::IsMenuBarItemChecked);
    m.add<bool, const QString&, const Vel_Toolkit::MenuItemAndStateList&>(
        "checkEnabledStateOfMenuBarItems", &Vel_Toolkit::checkEnabledStateOfMenuBarItems);

    // trees
    m.add<bool, const QString&, const QString&>("openTreeNode", &Vel_Toolkit::openTreeNode);
    m.add<bool, const QString&, const QString&>("openEachNodeInTreeHierarchy",
                                                &Vel_Toolkit::openEachNodeInTreeHierarchy);

    // scheduling
    m.add<void, int>("yieldToTaskScheduler", &Vel_Toolkit::yieldToTaskScheduler);
    m.add<bool>("isSlowdownFlagOn", &Vel_Toolkit::isSlowdownFlagOn);
    m.add<void>("resumeTestingTask", &Vel_Toolkit::resumeTestingTask);

    // reading views
    m.add<QJsonValue, const QString&>("itemTexts", &itemTextsOf);
    return m;
}

} // namespace

namespace Vel_Automation {

const Vel_AutomationMethods& Vel_AutomationMethods::standard() {
    static const Vel_AutomationMethods* const table = new Vel_AutomationMethods(makeStandard());
    return *table;
}

void Vel_AutomationMethods::addOverload(const QString& name, const QString& signature,
                                        Invoker invoker) {
    methods_[name].append(Overload{signature, std::move(invoker)});
}

QStringList Vel_AutomationMethods::signatures(const QString& name) const {
    QStringList list;
    for (const Overload& overload : methods_.value(name))
        list << name + overload.signature;
    return list;
}

Vel_AutomationMethods::Outcome Vel_AutomationMethods::call(const QString& name,
                                                           const QJsonArray& params,
                                                           QJsonValue& result) const {
    const auto found = methods_.constFind(name);
    if (found == methods_.constEnd())
        return Outcome::UnknownMethod;
    for (const Overload& overload : found.value()) {
        if (overload.invoker(params, result))
            return Outcome::Done;
    }
    return Outcome::WrongParameters;
}

} // namespace Vel_Automation
