// A tree item whose children arrive some time after it is first expanded, as from a slow data
// source; a published boolean model says when it is loading.
#pragma once

#include "RoxCoreExport.h"
#include "Rox_TreeWidgetItem.h"

#include <Mve_SimpleValue.h>

#include <QTimer>

#include <functional>

// Until it has loaded, the item holds one placeholder child, so that it shows an expander
// and counts as having children. Expanding it in a Rox_TreeWidget (or calling startLoading)
// sets the Loading model to true at once; after the load delay the placeholder gives way to
// the children the loader adds, and the model turns false. It loads once.
// The model is published for the item's lifetime under
// Mv_Utils::Mv_MakeLegalConnectionIdentifier(getIdentifier()) + ".Loading", taken when the
// item is made and again when loading starts, so it follows an item added to its tree later.
class ROXCORE_EXPORT Rox_LazyTreeWidgetItem : public Rox_TreeWidgetItem {
public:
    static constexpr int Type = Rox_TreeWidgetItem::Type + 1;
    static constexpr int DefaultLoadDelayMs = 200;
    using ChildLoader = std::function<void(Rox_LazyTreeWidgetItem& item)>;

    explicit Rox_LazyTreeWidgetItem(const QStringList& texts = QStringList());
    Rox_LazyTreeWidgetItem(QTreeWidget* parent, const QStringList& texts);
    Rox_LazyTreeWidgetItem(QTreeWidgetItem* parent, const QStringList& texts);
    ~Rox_LazyTreeWidgetItem() override;

    // Called when the delay is over; adds the children to `item`.
    void setChildLoader(ChildLoader loader);
    // A loader that adds one Rox_TreeWidgetItem per text.
    void setPendingChildren(const QStringList& column0Texts);

    // Milliseconds between the start of loading and the children's arrival (at least 0).
    void setLoadDelay(int milliseconds);
    int loadDelay() const;

    // Starts loading unless it is loading or has loaded.
    void startLoading();
    bool isLoading() const;
    bool isLoaded() const;

    // The name the Loading model is published under now (empty if another model held it).
    QString loadingConnectionName() const;

    static QString placeholderText();

private:
    void initialise();
    bool isPublishedAs(const QString& name) const;
    void publishLoadingModel();
    void finishLoading();

    Mve_SimpleValue<bool> loading_{false};
    QTimer loadTimer_;
    ChildLoader loader_;
    QTreeWidgetItem* placeholder_ = nullptr;
    int loadDelayMs_ = DefaultLoadDelayMs;
    bool loaded_ = false;
};
