#include "Vel_WidgetCount.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_Waits.h"

#include "Rox_NameEngine.h"

#include <QSet>

#include <algorithm>

namespace {

// Whether the last node of `name` is a selector that counts: braces, and no index of its own.
bool endsInCountingSelector(const QString& name) {
    const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(name, false);
    if (parsed.holdsEmptyNode() || parsed.nodes.isEmpty())
        return false;
    const Rox_NameEngine::Node& last = parsed.nodes.back();
    Rox_NameEngine::Selector selector;
    return last.selectorCandidate && !last.text.endsWith(QLatin1Char(']')) &&
           Rox_NameEngine::readSelector(last.text, selector, nullptr);
}

struct Count {
    int targets = 0;
    QString whyNot; // the miss of the first look-up, when it found nothing
};

// On the GUI thread: each index in turn until one finds nothing or a target counted before (a
// first node that is a selector is tried window by window, so a later window's matches could
// repeat an earlier one's).
Count countTargets(const QString& name) {
    Count count;
    // Counted as the waits see targets: an item below a collapsed node or in a closed list is
    // none.
    if (!endsInCountingSelector(name)) {
        count.targets = Vel_Toolkit::Detail::findShownTarget(name, &count.whyNot) ? 1 : 0;
        return count;
    }
    QSet<QWidget*> seen;
    for (int index = 0; index < Vel_Toolkit::kMaxCountedTargets; ++index) {
        QWidget* target = Vel_Toolkit::Detail::findShownTarget(
            name + QLatin1Char('[') + QString::number(index) + QLatin1Char(']'), nullptr);
        if (!target) {
            // The miss is said of the name as it was written, not of the index added to it.
            if (index == 0)
                Vel_Toolkit::Detail::findShownTarget(name, &count.whyNot);
            break;
        }
        if (seen.contains(target))
            break;
        seen.insert(target);
        ++count.targets;
    }
    return count;
}

Count countOnGuiThread(const QString& name) {
    Count count;
    Vel_Toolkit::Detail::runOnGuiThread([&] { count = countTargets(name); });
    return count;
}

} // namespace

namespace Vel_Toolkit {

int widgetCount(const QString& name) {
    if (name.isEmpty()) {
        Detail::fail("widgetCount", QStringLiteral("no name was given"));
        return 0;
    }
    const Count count = countOnGuiThread(name);
    if (count.targets == 0 && !count.whyNot.isEmpty())
        Detail::fail("widgetCount", name, count.whyNot);
    else
        Detail::clearFailureReason();
    return count.targets;
}

bool waitForWidgetCount(const QString& name, int count, int timeoutMs) {
    if (count < 0 || count > kMaxCountedTargets)
        return Detail::fail("waitForWidgetCount", name,
                            QStringLiteral("the count ") + QString::number(count) +
                                QStringLiteral(" is outside 0..") +
                                QString::number(kMaxCountedTargets));
    if (name.isEmpty())
        return Detail::fail("waitForWidgetCount", QStringLiteral("no name was given"));
    Count last;
    const bool held = Detail::waitUntil(
        [&] {
            last = countOnGuiThread(name);
            return last.targets == count;
        },
        timeoutMs);
    if (held) {
        Detail::clearFailureReason();
        return true;
    }
    QString detail = QString::number(last.targets) +
                     (last.targets == 1 ? QStringLiteral(" target") : QStringLiteral(" targets")) +
                     QStringLiteral(" after ") + QString::number(std::max(0, timeoutMs)) +
                     QStringLiteral(" ms, not ") + QString::number(count);
    if (last.targets == 0 && !last.whyNot.isEmpty())
        detail += QStringLiteral(": ") + last.whyNot;
    return Detail::fail("waitForWidgetCount", name, detail);
}

} // namespace Vel_Toolkit
