// Connection environments.
#include "Mv_ConnectionEnvironment.h"

#include "Mv_ConnectionDict.h"

// Picks the registry a listener searches: the one given, or the process-wide one when null,
// resolved at each dictionary() call. The registry is not owned.
Mv_ConnectionEnvironment::Mv_ConnectionEnvironment(Mv_ConnectionDict* dict) : dict_(dict) {}

const Mv_ConnectionEnvironment& Mv_ConnectionEnvironment::blankEnvironment() {
    static const Mv_ConnectionEnvironment* blank = new Mv_ConnectionEnvironment;
    return *blank;
}

Mv_ConnectionDict* Mv_ConnectionEnvironment::dictionary() const {
    return dict_ ? dict_ : Mv_ConnectionDict::Singleton();
}
