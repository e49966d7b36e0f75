// The sample application's third window (only with --items): items as real programs make them —
// a table whose first column is hidden, one whose header sections were moved, a tree view drawn
// as a table with a context menu of unnamed actions and a sub-menu, file names with dots, spin
// boxes with a suffix or prefix, a large flat model behind a sort proxy, texts holding '%', and
// empty or missing cells. Clicks, context menus and chosen actions go into the main window's
// event log.
#pragma once

#include <QWidget>

class QAbstractItemView;
class QPoint;
class QTreeView;
class Vel_SampleMainWindow;

class Vel_ItemsWindow : public QWidget {
    Q_OBJECT
public:
    // Logs into `mainWindow`.
    explicit Vel_ItemsWindow(Vel_SampleMainWindow* mainWindow);

    // Where the window sits: below the 700 px tall main window and the obstacles window, as wide
    // as both, on a 1920x1080 screen.
    static constexpr int kLeft = 0;
    static constexpr int kTop = 760;
    static constexpr int kWidth = 1880;
    static constexpr int kHeight = 300;
    // Rows of FlatView: far more than it shows, as a real program's list of records.
    static constexpr int kFlatRowCount = 1000;

private:
    QWidget* buildHiddenFirstTable();
    QWidget* buildMovedTable();
    QWidget* buildEntryTree();
    QWidget* buildFileList();
    QWidget* buildSpinBoxes();
    QWidget* buildFlatView();
    QWidget* buildPercentTexts();
    QWidget* buildEmptyCells();
    void showEntryMenu(QTreeView* tree, const QPoint& at);
    void logCellClicks(QAbstractItemView* view, const QString& name);

    Vel_SampleMainWindow* mainWindow_;
};
