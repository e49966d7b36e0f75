// A window of the sample application built from plain Qt classes only, as ordinary applications
// build theirs: a QMenuBar whose menus are named as a form designer names them, a QTreeWidget
// and a QTreeView over a model, both filled lazily when a node opens.
#pragma once

#include <QMainWindow>
#include <QStandardItemModel>
#include <QStringList>

class QMenuBar;
class QTreeView;
class QTreeWidget;

// A model whose nodes marked lazy get their children a while after a view asks for them.
class Vel_LazyItemModel : public QStandardItemModel {
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;

    // `item` shows an expander and gets `children` kLoadDelayMs after the view fetches them.
    void setLazyChildren(QStandardItem* item, const QStringList& children);
    static constexpr int kLoadDelayMs = 300;

    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    static constexpr int kChildrenRole = Qt::UserRole + 1; // QStringList still to load
    static constexpr int kLoadingRole = Qt::UserRole + 2;  // bool
};

class Vel_PlainQtWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit Vel_PlainQtWindow(QWidget* parent = nullptr);

    // Milliseconds a lazy item of the tree widget takes to get its children.
    static constexpr int kTreeLoadDelayMs = 300;

    QMenuBar* plainMenuBar() const { return menuBar_; }
    QTreeWidget* plainTree() const { return tree_; }
    QTreeView* modelTree() const { return view_; }
    Vel_LazyItemModel* model() { return &model_; }
    // Object names of the actions triggered, in order.
    const QStringList& triggered() const { return triggered_; }

private:
    void buildMenus();
    QTreeWidget* buildTree();
    QTreeView* buildModelTree();

    QMenuBar* menuBar_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTreeView* view_ = nullptr;
    Vel_LazyItemModel model_;
    QStringList triggered_;
};
