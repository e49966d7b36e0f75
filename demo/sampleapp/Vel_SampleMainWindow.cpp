/*
 * Builds a window of plain Qt and Rox widgets and turns what happens to them into text events. The
 * constructor makes the menus, then the columns, and the build methods connect widget signals to
 * log(), which keeps the events in order, mirrors them in a window property and emits a signal.
 * Tree items that load late and a dialog that opens late make a caller wait for their effects. The
 * member pointers don't own their widgets; Qt deletes these through their parents.
 */
#include "Vel_SampleMainWindow.h"

#include "Rox_LazyTreeWidgetItem.h"
#include "Rox_MenuBar.h"
#include "Rox_RevealButton.h"
#include "Rox_TreeWidget.h"
#include "Rox_TreeWidgetItem.h"

#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// A list that tells which items were dropped on it.
class DropList : public QListWidget {
public:
    explicit DropList(std::function<void(const QString&)> onDrop) : onDrop_(std::move(onDrop)) {}

protected:
    // The texts are read before the base class handles the drop, so nothing it does to items or
    // selection changes what is reported, and reported after it, when the list has had its turn. A
    // drag from another application has no source widget, so it reports nothing.
    void dropEvent(QDropEvent* event) override {
        QStringList texts;
        if (auto* source = qobject_cast<QListWidget*>(event->source())) {
            for (QListWidgetItem* item : source->selectedItems())
                texts << item->text();
        }
        QListWidget::dropEvent(event);
        for (const QString& text : texts)
            onDrop_(text);
    }

private:
    std::function<void(const QString&)> onDrop_;
};

QPushButton* namedButton(const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    return button;
}

} // namespace

// Widgets are created without a parent and adopted by the layout or window they are put in. The
// four columns share the width equally (stretch 1 each), so at 1200 pixels each gets a little
// under 300, unless a widget's minimum width asks for more.
Vel_SampleMainWindow::Vel_SampleMainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainWindow");
    setWindowTitle("Vel Sample Application");
    buildMenus();

    auto* central = new QWidget;
    central->setObjectName("Central");
    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    left->addWidget(buildForm());
    left->addWidget(buildReveal());
    left->addWidget(buildContextArea());
    columns->addLayout(left, 1);
    columns->addWidget(buildTree(), 1);
    columns->addWidget(buildLists(), 1);
    columns->addWidget(buildItems(), 1);
    setCentralWidget(central);
    resize(1200, 700);
}

void Vel_SampleMainWindow::log(const QString& event) {
    // The property must be set again after each append because it holds its own copy of the list.
    // It is set before the signal, so a slot that reads either one finds the new event there.
    events_ << event;
    // Readable from outside the process too, as the window's property "eventLog".
    setProperty("eventLog", QVariant(events_));
    emit eventLogged(event);
}

QAction* Vel_SampleMainWindow::addLoggedAction(QMenu* menu, const QString& objectName,
                                               const QString& text, const QKeySequence& shortcut) {
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The name is captured by value: the event keeps the name given here even if the action is
    // renamed later. It carries no menu path, so PNG under File, Export, Image logs just
    // "triggered:PNG".
    connect(action, &QAction::triggered, this,
            [this, objectName] { log("triggered:" + objectName); });
    return action;
}

void Vel_SampleMainWindow::buildMenus() {
    menuBar_ = new Rox_MenuBar;
    menuBar_->setObjectName("MenuBar");
    setMenuBar(menuBar_);

    QMenu* file = menuBar_->addNamedMenu("File", "&File");
    addLoggedAction(file, "New", "&New", QKeySequence("Ctrl+N"));
    addLoggedAction(file, "Save", "&Save", QKeySequence("Ctrl+S"));
    addLoggedAction(file, "SaveAs", "Save &As...", QKeySequence("Ctrl+Shift+S"));
    QMenu* exportMenu = Rox_addNamedSubMenu(file, "Export", "&Export");
    QMenu* image = Rox_addNamedSubMenu(exportMenu, "Image", "&Image");
    addLoggedAction(image, "PNG", "&PNG");
    addLoggedAction(image, "JPEG", "&JPEG");
    addLoggedAction(exportMenu, "PlainText", "Plain &Text");
    file->addSeparator();
    addLoggedAction(file, "Close", "&Close");

    QMenu* edit = menuBar_->addNamedMenu("Edit", "&Edit");
    // Qt doesn't emit triggered for a disabled action, so "triggered:Undo" stays out of the log
    // while this is off.
    addLoggedAction(edit, "Undo", "&Undo", QKeySequence("Ctrl+Z"))->setEnabled(false);
    addLoggedAction(edit, "Uppercase", "&Uppercase", QKeySequence("Ctrl+U"));
    QAction* wrap = addLoggedAction(edit, "WordWrap", "&Word Wrap");
    wrap->setCheckable(true);
    // setChecked() emits toggled but not triggered, so setting the initial state leaves the log
    // empty.
    wrap->setChecked(true);
    QAction* hiddenItem = addLoggedAction(edit, "Secret", "Secret");
    hiddenItem->setVisible(false);

    QMenu* view = menuBar_->addNamedMenu("View", "&View");
    addLoggedAction(view, "ShowGrid", "Show &Grid")->setCheckable(true);
    QAction* status = addLoggedAction(view, "ShowStatus", "Show &Status");
    status->setCheckable(true);
    status->setChecked(true);
}

QWidget* Vel_SampleMainWindow::buildForm() {
    auto* box = new QGroupBox("Form");
    box->setObjectName("Form");
    auto* layout = new QVBoxLayout(box);
    nameEdit_ = new QLineEdit;
    nameEdit_->setObjectName("NameEdit");
    // QLineEdit cuts text at 32767 characters by default; the higher limit lets longer texts
    // arrive whole.
    nameEdit_->setMaxLength(100000);
    notesEdit_ = new QTextEdit;
    notesEdit_->setObjectName("NotesEdit");
    layout->addWidget(nameEdit_);
    layout->addWidget(notesEdit_);

    auto* buttons = new QHBoxLayout;
    QPushButton* apply = namedButton("ApplyButton", "&Apply");
    QPushButton* ok = namedButton("OkButton", "&OK");
    QPushButton* exitButton = namedButton("ExitButton", "E&xit");
    // Outside a QDialog these flags don't make Return press the button; the returnPressed
    // connection below does that. Since it calls click(), Return in the line edit logs
    // "clicked:OkButton" just as a mouse click does.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    for (QPushButton* button : {apply, ok, exitButton}) {
        buttons->addWidget(button);
        const QString name = button->objectName();
        connect(button, &QPushButton::clicked, this, [this, name] { log("clicked:" + name); });
    }
    // Return in the line edit presses the default button, as in a dialog.
    connect(nameEdit_, &QLineEdit::returnPressed, ok, &QPushButton::click);
    QPushButton* later = namedButton("LaterButton", "Open &Later");
    connect(later, &QPushButton::clicked, this, [this] {
        log("clicked:LaterButton");
        // With this window as the timer's context, the dialog isn't opened if the window is gone
        // by then. Clicks aren't merged: two within the 700 ms open two dialogs.
        QTimer::singleShot(kLaterDialogDelayMs, this, &Vel_SampleMainWindow::openLaterDialog);
    });
    buttons->addWidget(later);
    layout->addLayout(buttons);
    return box;
}

// A window of its own, deleted when it closes: its Close button closes it.
void Vel_SampleMainWindow::openLaterDialog() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName("LaterDialog");
    dialog->setWindowTitle("Opened later");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel("This dialog opened a while after the click."));
    QPushButton* close = namedButton("CloseButton", "&Close");
    // Logged before closing. WA_DeleteOnClose deletes the dialog later, from the event loop, so it
    // is still valid while this handler runs.
    connect(close, &QPushButton::clicked, dialog, [this, dialog] {
        log("clicked:LaterDialog.CloseButton");
        dialog->close();
    });
    layout->addWidget(close);
    dialog->move(pos() + QPoint(200, 150));
    // show() returns at once, unlike exec(), so the event below is logged while the dialog is open
    // and the main window stays usable.
    dialog->show();
    log("opened:LaterDialog");
}

QWidget* Vel_SampleMainWindow::buildReveal() {
    auto* box = new QWidget;
    box->setObjectName("RevealArea");
    auto* layout = new QVBoxLayout(box);
    revealButton_ = new Rox_RevealButton;
    revealButton_->setObjectName("RevealButton");
    revealButton_->setText("Details");
    detailsPanel_ = new QLabel("Details: frame range 1001-1100, 24 fps");
    detailsPanel_->setObjectName("DetailsPanel");
    revealButton_->setPanel(detailsPanel_);
    // Connected after setPanel(), so whatever that does to the button's state during setup isn't
    // logged.
    connect(revealButton_, &QToolButton::toggled, this,
            [this](bool on) { log(on ? "revealed:DetailsPanel" : "hidden:DetailsPanel"); });
    layout->addWidget(revealButton_);
    layout->addWidget(detailsPanel_);
    return box;
}

QWidget* Vel_SampleMainWindow::buildTree() {
    shotTree_ = new Rox_TreeWidget;
    shotTree_->setObjectName("ShotTree");
    shotTree_->setHeaderLabel("Shots");
    // Every level below the root loads later, as from a slow data source.
    auto* shots = new Rox_TreeWidgetItem(shotTree_, {"Shots"});
    for (const char* sequence : {"Seq 1", "Seq 2"}) {
        auto* item = new Rox_LazyTreeWidgetItem(shots, {sequence});
        item->setLoadDelay(kTreeLoadDelayMs);
        // The loader gets the item being filled as its argument and captures nothing, so both
        // sequences can use the same code. Getting from "Seq 1" to "plate" takes two loads: first
        // the shots, then the shot's own pending children, so at 300 ms each a caller should allow
        // at least 600 ms.
        item->setChildLoader([](Rox_LazyTreeWidgetItem& parent) {
            for (const char* shot : {"Shot 010", "Shot 020"}) {
                auto* child = new Rox_LazyTreeWidgetItem(&parent, {shot});
                child->setLoadDelay(kTreeLoadDelayMs);
                child->setPendingChildren({"plate", "comp"});
            }
        });
    }
    // Just the item's text is logged: "expanded:Shot 010" doesn't tell which sequence the shot
    // belongs to.
    connect(shotTree_, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { log("expanded:" + item->text(0)); });
    return shotTree_;
}

QWidget* Vel_SampleMainWindow::buildLists() {
    auto* box = new QWidget;
    box->setObjectName("Lists");
    auto* layout = new QVBoxLayout(box);
    clipList_ = new QListWidget;
    clipList_->setObjectName("ClipList");
    for (const char* clip : {"Clip A", "Clip B", "Clip C"}) {
        auto* item = new QListWidgetItem(clip, clipList_);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    }
    clipList_->setDragEnabled(true);
    clipList_->setDragDropMode(QAbstractItemView::DragOnly);
    // Copying leaves the clip in this list, so the same clip can be dragged again and the height
    // set below still fits.
    clipList_->setDefaultDropAction(Qt::CopyAction);
    clipList_->setEditTriggers(QAbstractItemView::DoubleClicked);
    // Exactly as tall as its clips, so that its centre, where a drag by name starts, is on one.
    clipList_->setFixedHeight(clipList_->count() * clipList_->sizeHintForRow(0) +
                              2 * clipList_->frameWidth());
    clipList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    binList_ = new DropList([this](const QString& text) { log("dropped:" + text); });
    binList_->setObjectName("BinList");
    binList_->setAcceptDrops(true);
    binList_->setDragDropMode(QAbstractItemView::DropOnly);
    binList_->setDefaultDropAction(Qt::CopyAction);
    layout->addWidget(new QLabel("Clips"));
    layout->addWidget(clipList_);
    layout->addWidget(new QLabel("Bin (drop clips here)"));
    layout->addWidget(binList_);
    return box;
}

// Items that only their texts name: a tab widget, a table with headers, a combo box.
QWidget* Vel_SampleMainWindow::buildItems() {
    auto* box = new QWidget;
    box->setObjectName("Items");
    auto* layout = new QVBoxLayout(box);
    auto* pages = new QTabWidget;
    pages->setObjectName("Pages");
    pages->addTab(new QLabel("General settings"), "&General");
    pages->addTab(new QLabel("Advanced settings"), "Advanced");
    // Connected after the tabs are added, because adding the first one already changes the current
    // tab from -1 to 0 and would log an event. tabText() keeps the mnemonic mark, so the first tab
    // logs "tab:&General".
    connect(pages, &QTabWidget::currentChanged, this,
            [this, pages](int tab) { log("tab:" + pages->tabText(tab)); });
    auto* entries = new QTableWidget(3, 2);
    entries->setObjectName("Entries");
    entries->setHorizontalHeaderLabels({"Title", "Username"});
    const char* cells[3][2] = {{"MyBank", "alice"}, {"Mail", "bob"}, {"Shop", "eve"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column)
            entries->setItem(row, column, new QTableWidgetItem(cells[row][column]));
    }
    entries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // item() returns null for a cell without an item, so the loop above must fill the whole table.
    // A click on row 1, column 0 logs "cell:Mail".
    connect(entries, &QTableWidget::cellClicked, this, [this, entries](int row, int column) {
        log("cell:" + entries->item(row, column)->text());
    });
    auto* mode = new QComboBox;
    mode->setObjectName("Mode");
    mode->addItems({"Fast", "Medium", "Slow"});
    // activated fires when a user picks an entry, even the current one, but not on
    // setCurrentIndex(). QOverload picks the index version where Qt also has one taking a string.
    connect(mode, QOverload<int>::of(&QComboBox::activated), this,
            [this, mode](int entry) { log("combo:" + mode->itemText(entry)); });
    layout->addWidget(pages);
    layout->addWidget(entries);
    layout->addWidget(mode);
    return box;
}

QWidget* Vel_SampleMainWindow::buildContextArea() {
    auto* area = new QLabel("Right-click here for the context menu");
    area->setObjectName("ContextArea");
    area->setFrameShape(QFrame::Box);
    area->setMinimumHeight(60);
    // With this policy a right click emits customContextMenuRequested instead of calling the
    // widget's own context menu handler.
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName("ContextMenu");
    for (const char* name : {"Copy", "Paste", "Delete"})
        addLoggedAction(contextMenu_, name, QString("&") + name);
    connect(area, &QWidget::customContextMenuRequested, this, [this, area](const QPoint& at) {
        log("contextMenu:ContextArea");
        // The signal gives the point in the label's coordinates, while popup() wants screen
        // coordinates. popup() also returns at once, so the handler doesn't block while the menu
        // is open.
        contextMenu_->popup(area->mapToGlobal(at));
    });
    return area;
}
