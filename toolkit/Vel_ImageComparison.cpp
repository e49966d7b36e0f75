// The same comparison as the Python front end's visual checks, for C++ test scripts.
#include "Vel_ImageComparison.h"

#include "Vel_FailureReason.h"
#include "Vel_NameResolution.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kOperation = "compareWidgetImage";

// The largest difference over the four channels, not their sum: #102030 against #0f2330 at equal
// alpha gives max(1, 3, 0, 0) = 3, which passes at tolerance 3 and differs at 2.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Eight hex digits, alpha first and zero-padded: opaque red reads #ffff0000.
QString colourName(QRgb colour) {
    return QStringLiteral("#%1").arg(colour & 0xFFFFFFFFu, 8, 16, QLatin1Char('0'));
}

} // namespace

namespace Vel_Toolkit {

bool compareWidgetImage(const QString& name, const QString& approvedPath, int tolerance) {
    Detail::clearFailureReason();
    if (tolerance < 0 || tolerance > kMaxImageTolerance)
        return Detail::fail(kOperation, name,
                            QStringLiteral("the tolerance %1 is not in 0..%2")
                                .arg(tolerance)
                                .arg(kMaxImageTolerance));
    // Checked before the name is resolved, since widgets may be touched on the GUI thread only;
    // without an application the first test already fails, so qApp is not dereferenced.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return Detail::fail(kOperation, name,
                            QStringLiteral("a widget is grabbed on the GUI thread only"));
    QWidget* widget = fullyResolveNameToWidget(name);
    if (!widget)
        return Detail::failBecauseOfLast(kOperation, name,
                                         QStringLiteral("the name names no widget"));
    // The grab is in device pixels: at a scale of 2, a 100x50 widget gives 200x100.
    const QImage actual = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage approved;
    if (!approved.load(approvedPath, "PNG"))
        return Detail::fail(
            kOperation, name,
            QStringLiteral("the approved image \"%1\" cannot be read as a PNG").arg(approvedPath));
    // A PNG may load as palette or greyscale; the loop below reads both images' rows as QRgb,
    // which needs this 32-bit, non-premultiplied format.
    approved = approved.convertToFormat(QImage::Format_ARGB32);
    // Nothing is scaled or cropped; equal sizes let one pair of loop bounds serve both images.
    if (actual.size() != approved.size())
        return Detail::fail(kOperation, name,
                            QStringLiteral("the grab is %1x%2, the approved image \"%3\" %4x%5")
                                .arg(QString::number(actual.width()),
                                     QString::number(actual.height()), approvedPath,
                                     QString::number(approved.width()),
                                     QString::number(approved.height())));
    qint64 differing = 0;
    QPoint first;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(approved.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // The count goes up only for a pixel beyond the tolerance, and its old value is 0 just
            // once, so `first` keeps the leftmost such pixel of the topmost row.
            if (channelDistance(a[x], b[x]) > tolerance && differing++ == 0)
                first = QPoint(x, y);
        }
    }
    if (differing == 0)
        return true;
    // The texts go into one arg() call, so a "%1" inside the path is not taken for a placeholder.
    return Detail::fail(
        kOperation, name,
        QStringLiteral("%1 of %2 pixels differ from \"%3\" by more than %4 (the first at (%5, "
                       "%6): %7, approved %8)")
            .arg(QString::number(differing),
                 QString::number(qint64(actual.width()) * actual.height()), approvedPath,
                 QString::number(tolerance), QString::number(first.x()), QString::number(first.y()),
                 colourName(actual.pixel(first)), colourName(approved.pixel(first))));
}

} // namespace Vel_Toolkit
