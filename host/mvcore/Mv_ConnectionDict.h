// The registry of published models: connection name to model.
#pragma once

#include "MvCoreExport.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Mv_ModelBase;

// Names are matched exactly (case-sensitive). All registries and all model/listener links share
// one MvCore mutex, so publishing, connecting and destroying are consistent with each other.
class MVCORE_EXPORT Mv_ConnectionDict {
public:
    // The process-wide registry; never destroyed, so no model or listener outlives it.
    static Mv_ConnectionDict* Singleton();

    Mv_ConnectionDict();
    // Withdraws every model still published here.
    ~Mv_ConnectionDict();
    Mv_ConnectionDict(const Mv_ConnectionDict&) = delete;
    Mv_ConnectionDict& operator=(const Mv_ConnectionDict&) = delete;

    // The model published under name, or null.
    Mv_ModelBase* find(const QString& name) const;
    QStringList names() const;

private:
    friend class Mv_ModelBase;
    friend class Mv_ListenerBase;

    QHash<QString, Mv_ModelBase*> models_;
};
