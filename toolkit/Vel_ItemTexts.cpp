/*
 * Resolves a name to something that holds items and reads the texts below it, all in one call on
 * the GUI thread. The name is tried as a widget first and searched again with items switched on
 * only when that misses, so a widget wins over an item. The outcome is left in locals, which
 * become a reason or a cleared one afterwards.
 */
#include "Vel_ItemTexts.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_NameResolution.h"

#include "Rox_NameEngine.h"

namespace Vel_Toolkit {

QVector<QStringList> itemTexts(const QString& name, int* rowsLeftOut) {
    QVector<QStringList> rows;
    int more = 0;
    QString whyNot;
    bool read = false;
    Detail::runOnGuiThread([&] {
        QString widgetMiss;
        if (QWidget* widget = Detail::resolveNameToWidget(name, &widgetMiss)) {
            QWidget* holder = Rox_ItemNodes::itemHolder(widget);
            if (!holder) {
                whyNot = Detail::describeObject(widget) +
                         QStringLiteral(" is no view, tab bar or combo box");
                return;
            }
            rows = Rox_ItemNodes::childTexts(holder, nullptr, kMaxItemTextRows, more);
            read = true;
            return;
        }
        Rox_NameEngine::Settings settings = Rox_NameEngine::resolverSettings();
        settings.items = true;
        const Rox_NameEngine::Result found =
            Rox_NameEngine::resolve(Rox_NameEngine::parse(name, false), nullptr, settings);
        if (found.kind != Rox_NameEngine::Result::Item) {
            // The reason reported is the widget look-up's; the item search contributes none.
            whyNot = widgetMiss;
            return;
        }
        if (!Rox_ItemNodes::hasChildren(found.item.kind)) {
            whyNot = QStringLiteral("the item ") +
                     Detail::quoted(Rox_ItemNodes::itemText(found.item)) +
                     QStringLiteral(" has no items below it");
            return;
        }
        rows = Rox_ItemNodes::childTexts(nullptr, &found.item, kMaxItemTextRows, more);
        read = true;
    });
    if (rowsLeftOut)
        *rowsLeftOut = more;
    // `read` decides, not an empty `rows`, since a view without rows is a success too.
    if (!read) {
        Detail::fail("itemTexts", name, whyNot);
        return rows;
    }
    Detail::clearFailureReason();
    return rows;
}

} // namespace Vel_Toolkit
