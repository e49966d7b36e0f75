// The sample host application's main window: every kind of host widget the toolkit drives, with
// a log of what the application saw, so tests check effects rather than return values.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QVariant>

class QLineEdit;
class QListWidget;
class QMenu;
class QTextEdit;
class Rox_MenuBar;
class Rox_RevealButton;
class Rox_TreeWidget;

class Vel_SampleMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit Vel_SampleMainWindow(QWidget* parent = nullptr);

    // What happened, in order: "triggered:<action>", "clicked:<button>", "dropped:<item>", ...
    const QStringList& events() const { return events_; }
    void clearEvents() {
        events_.clear();
        setProperty("eventLog", QVariant(events_));
    }
    bool hasEvent(const QString& event) const { return events_.contains(event); }
    // Appends `event` to the log (also for windows that report into it, as the obstacles do).
    void log(const QString& event);

    Rox_MenuBar* hostMenuBar() const { return menuBar_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QTextEdit* notesEdit() const { return notesEdit_; }
    Rox_RevealButton* revealButton() const { return revealButton_; }
    QWidget* detailsPanel() const { return detailsPanel_; }
    Rox_TreeWidget* shotTree() const { return shotTree_; }
    QListWidget* clipList() const { return clipList_; }
    QListWidget* binList() const { return binList_; }
    QMenu* contextMenu() const { return contextMenu_; }

    // Milliseconds a lazy tree node takes to load its children.
    static constexpr int kTreeLoadDelayMs = 300;
    // Milliseconds between a click on "Open &Later" and its dialog "LaterDialog" showing, as a
    // slow application opens a dialog.
    static constexpr int kLaterDialogDelayMs = 700;

signals:
    void eventLogged(const QString& event);

private:
    void buildMenus();
    QWidget* buildForm();
    QWidget* buildReveal();
    QWidget* buildTree();
    QWidget* buildLists();
    QWidget* buildContextArea();
    QWidget* buildItems();
    void openLaterDialog();
    QAction* addLoggedAction(QMenu* menu, const QString& objectName, const QString& text,
                             const QKeySequence& shortcut = QKeySequence());

    QStringList events_;
    Rox_MenuBar* menuBar_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QTextEdit* notesEdit_ = nullptr;
    Rox_RevealButton* revealButton_ = nullptr;
    QWidget* detailsPanel_ = nullptr;
    Rox_TreeWidget* shotTree_ = nullptr;
    QListWidget* clipList_ = nullptr;
    QListWidget* binList_ = nullptr;
    QMenu* contextMenu_ = nullptr;
};
