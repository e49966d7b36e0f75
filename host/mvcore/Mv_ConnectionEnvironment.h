// Where a listener looks up the model of its connection name.
#pragma once

#include "MvCoreExport.h"

class Mv_ConnectionDict;

class MVCORE_EXPORT Mv_ConnectionEnvironment {
public:
    // A null registry means the process-wide one.
    explicit Mv_ConnectionEnvironment(Mv_ConnectionDict* dict = nullptr);

    // The environment without any scoping: names are looked up in Mv_ConnectionDict::Singleton().
    static const Mv_ConnectionEnvironment& blankEnvironment();

    Mv_ConnectionDict* dictionary() const;

private:
    Mv_ConnectionDict* dict_;
};
