/*
 * Stands in for children that come late: the item starts with one placeholder child, and a
 * single-shot timer swaps it for what the loader adds. Control runs from startLoading through the
 * timer to finishLoading, so it needs a running event loop. An active timer means the load is
 * pending, and loaded_ means it is over. A loader set after that is never called.
 */
#include "Rox_LazyTreeWidgetItem.h"

#include <Mv_ConnectionDict.h>
#include <Mv_Utils.h>

#include <algorithm>

Rox_LazyTreeWidgetItem::Rox_LazyTreeWidgetItem(const QStringList& texts)
    : Rox_TreeWidgetItem(texts, Type) {
    initialise();
}

Rox_LazyTreeWidgetItem::Rox_LazyTreeWidgetItem(QTreeWidget* parent, const QStringList& texts)
    : Rox_TreeWidgetItem(parent, texts, Type) {
    initialise();
}

Rox_LazyTreeWidgetItem::Rox_LazyTreeWidgetItem(QTreeWidgetItem* parent, const QStringList& texts)
    : Rox_TreeWidgetItem(parent, texts, Type) {
    initialise();
}

Rox_LazyTreeWidgetItem::~Rox_LazyTreeWidgetItem() = default;

void Rox_LazyTreeWidgetItem::initialise() {
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    placeholder_ = new QTreeWidgetItem(this, QStringList(placeholderText()));
    loadTimer_.setSingleShot(true);
    // The timer is a member, so a pending load dies with the item.
    QObject::connect(&loadTimer_, &QTimer::timeout, &loadTimer_, [this] { finishLoading(); });
    publishLoadingModel();
}

void Rox_LazyTreeWidgetItem::setChildLoader(ChildLoader loader) {
    loader_ = std::move(loader);
}

void Rox_LazyTreeWidgetItem::setPendingChildren(const QStringList& column0Texts) {
    // The lambda keeps its own copy of the texts, since it runs only when the delay is over.
    setChildLoader([column0Texts](Rox_LazyTreeWidgetItem& item) {
        for (const QString& text : column0Texts)
            new Rox_TreeWidgetItem(&item, QStringList(text));
    });
}

void Rox_LazyTreeWidgetItem::setLoadDelay(int milliseconds) {
    // A negative delay becomes 0, which still loads from the event loop and not inside
    // startLoading.
    loadDelayMs_ = std::max(0, milliseconds);
}

int Rox_LazyTreeWidgetItem::loadDelay() const {
    return loadDelayMs_;
}

void Rox_LazyTreeWidgetItem::startLoading() {
    // Expanding the item again during the delay does not restart the timer.
    if (loaded_ || loadTimer_.isActive())
        return;
    publishLoadingModel();
    loadTimer_.start(loadDelayMs_);
    loading_.setValue(true); // last: a listener may react to it in any way
}

bool Rox_LazyTreeWidgetItem::isLoading() const {
    return loading_.value();
}

bool Rox_LazyTreeWidgetItem::isLoaded() const {
    return loaded_;
}

QString Rox_LazyTreeWidgetItem::loadingConnectionName() const {
    return isPublishedAs(loading_.connectionName()) ? loading_.connectionName() : QString();
}

QString Rox_LazyTreeWidgetItem::placeholderText() {
    return QStringLiteral("Loading...");
}

bool Rox_LazyTreeWidgetItem::isPublishedAs(const QString& name) const {
    // Compares addresses, so another model held under the same name does not count as this one.
    return !name.isEmpty() && Mv_ConnectionDict::Singleton()->find(name) == &loading_;
}

void Rox_LazyTreeWidgetItem::publishLoadingModel() {
    const QString name =
        Mv_Utils::Mv_MakeLegalConnectionIdentifier(getIdentifier()) + QStringLiteral(".Loading");
    if (isPublishedAs(name))
        return;
    loading_.SetConnectionName(name);
    loading_.Publish(Mv_ConnectionDict::Singleton());
}

void Rox_LazyTreeWidgetItem::finishLoading() {
    // The placeholder goes first, so the loader's children start at index 0.
    delete placeholder_;
    placeholder_ = nullptr;
    // Set before the loader runs, so a startLoading call from inside it returns at once.
    loaded_ = true;
    if (loader_)
        loader_(*this);
    // If the loader added nothing, the item now loses its expander.
    setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    loading_.setValue(false); // last: a listener may react to it in any way
}
