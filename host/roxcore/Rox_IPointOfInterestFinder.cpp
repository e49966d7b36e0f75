// The finder reads names with the name engine's finder settings: what is on the screen, menu
// actions and tree expanders.
#include "Rox_IPointOfInterestFinder.h"

#include "Rox_NameEngine.h"

namespace {

Rox_PointOfInterest find(const QString& name, QWidget* start) {
    const Rox_NameEngine::Result found = Rox_NameEngine::resolve(
        Rox_NameEngine::parse(name, true), start, Rox_NameEngine::finderSettings());
    return found.found() ? Rox_PointOfInterest(found.widget, found.point) : Rox_PointOfInterest();
}

} // namespace

Rox_PointOfInterest Rox_IPointOfInterestFinder::findPoiFromWidget(const QString& name,
                                                                  QWidget* start) {
    if (!start)
        return Rox_PointOfInterest();
    return find(name, start);
}

Rox_PointOfInterest Rox_IPointOfInterestFinder::findPoiFromTopLevel(const QString& name) {
    return find(name, nullptr);
}
