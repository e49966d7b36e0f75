// A settle counts yields, and a yield only handles the events that have reached the
// application. Injected events travel through the X server to the application's own connection;
// on a loaded machine that takes longer than a settle's yields, and the settle would end before
// the click or key it waits for had arrived. A round trip on the application's connection puts
// every event the server sent before it in that connection's queue.
#include "Vel_InputDelivery.h"

#include "Vel_GuiThread.h"
#include "Vel_InputRecords.h"

#ifndef _WIN32
#include "Vel_QtCompat.h"

#include <QCoreApplication>
#include <QGuiApplication>

// After Qt's headers: Xlib's macros would clash with Qt's names.
#include <X11/Xlib.h>
#endif

#include <cstdint>

namespace Vel_Toolkit {
namespace Detail {

void awaitInjectedInput() {
#ifndef _WIN32
    if (!isGuiThread())
        return;
    // GUI thread only, so no lock: the count of records already waited for.
    static std::uint64_t awaited = 0;
    const std::uint64_t injected = Vel_Platform::injectedRecordCount();
    if (injected == awaited)
        return;
    awaited = injected;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr)
        return;
    if (Display* display = Vel_QtCompat::nativeX11Display(application))
        XSync(display, False);
#endif
}

} // namespace Detail
} // namespace Vel_Toolkit
