// Registry of published models and the shared link mutex.
#include "Mv_ConnectionDict.h"

#include "Mv_LinkLock.h"
#include "Mv_ModelBase.h"

// Holds the mutex that registries, models and listeners share, and looks up published models by
// name. Registries keep plain pointers; publishing and withdrawal are done from Mv_ModelBase.
std::mutex& mv_linkMutex() {
    static std::mutex* mutex = new std::mutex; // never destroyed: models may die at exit
    return *mutex;
}

Mv_ConnectionDict* Mv_ConnectionDict::Singleton() {
    static Mv_ConnectionDict* dict = new Mv_ConnectionDict;
    return dict;
}

Mv_ConnectionDict::Mv_ConnectionDict() = default;

Mv_ConnectionDict::~Mv_ConnectionDict() {
    Mv_LinkGuard lock(mv_linkMutex());
    // Clears each model's back pointer, since a model withdrawing later would otherwise reach into
    // this destroyed registry.
    for (Mv_ModelBase* model : models_)
        model->dict_ = nullptr;
    models_.clear();
}

Mv_ModelBase* Mv_ConnectionDict::find(const QString& name) const {
    Mv_LinkGuard lock(mv_linkMutex());
    return models_.value(name, nullptr);
}

QStringList Mv_ConnectionDict::names() const {
    Mv_LinkGuard lock(mv_linkMutex());
    QStringList names = models_.keys();
    names.sort();
    return names;
}
