#include "Vel_ObstacleWindow.h"

#include "Vel_SampleMainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The fold: a short scroll area over a tall content, whose fields sit below what it shows.
constexpr int kFoldAreaHeight = 160;
constexpr int kFoldContentHeight = 900;
constexpr int kFoldMargin = 8;
constexpr int kFoldFieldWidth = 260;
constexpr int kFoldEditY = 700;
constexpr int kFoldCheckY = 860;
// A second fold inside the first, half way down its content.
constexpr int kInnerFoldY = 400;
constexpr int kInnerFoldHeight = 100;
constexpr int kInnerFoldWidth = 320;
constexpr int kInnerContentHeight = 700;
constexpr int kDeepEditY = 500;

// Items far wider than any view: their rectangles run beyond the list's right edge.
constexpr int kWideListHeight = 150;
constexpr int kWideItemCount = 5;
constexpr int kWideItemWidth = 32767;
constexpr int kWideItemHeight = 24;

// A combo box narrower than its entries, with a popup no wider than the box.
constexpr int kNarrowComboWidth = 70;

// How long the settings dialog may take to become the active window after it is shown: no
// window manager activates it, so it is asked again until it is.
constexpr int kActivationRetryMs = 20;
constexpr int kActivationAttempts = 100;

// Qt names some of its own parts ("qt_scrollarea_viewport"); a press there belongs to the
// widget that the test named.
const QString kQtInternalPrefix = QStringLiteral("qt_");

QString loggedName(const QObject* object) {
    const QObject* top = object;
    for (const QObject* at = object; at != nullptr;) {
        QString name = at->objectName();
        if (!name.isEmpty() && !name.startsWith(kQtInternalPrefix))
            return name;
        top = at;
        // A popup's parent is the widget that opened it, even across windows.
        at = at->isWidgetType() ? static_cast<const QWidget*>(at)->parentWidget() : at->parent();
    }
    // Nothing named on the way up (a completer's popup has no parent): say what it is in.
    return QString("<%1>").arg(top->metaObject()->className());
}

// Logs which widget each real mouse press and key press reached. A press is seen by the
// application's filter at its window first, then at the widget, then again at every parent it
// propagates to; only the widget that the window handed it to is logged.
class InputLog : public QObject {
public:
    InputLog(Vel_SampleMainWindow* mainWindow, QObject* parent)
        : QObject(parent), mainWindow_(mainWindow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
            return false;
        bool& pending = type == QEvent::MouseButtonPress ? pressPending_ : keyPending_;
        if (!watched->isWidgetType()) {
            if (watched->isWindowType() && event->spontaneous())
                pending = true;
            return false;
        }
        if (!pending || !event->spontaneous())
            return false;
        pending = false;
        const QString kind = type == QEvent::MouseButtonPress ? "press:" : "key:";
        mainWindow_->log(kind + loggedName(watched));
        return false;
    }

private:
    Vel_SampleMainWindow* mainWindow_;
    bool pressPending_ = false;
    bool keyPending_ = false;
};

// Shows `window` and asks for it to be made active until it is, without blocking.
void showActive(QWidget* window, int attemptsLeft = kActivationAttempts) {
    if (QApplication::activeWindow() == window || attemptsLeft <= 0)
        return;
    window->raise();
    window->activateWindow();
    QPointer<QWidget> guard(window);
    QTimer::singleShot(kActivationRetryMs, window, [guard, attemptsLeft] {
        if (guard && guard->isVisible())
            showActive(guard, attemptsLeft - 1);
    });
}

QPushButton* namedButton(const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    return button;
}

template <typename Widget>
Widget* placed(Widget* widget, const QString& objectName, int y, int width) {
    widget->setObjectName(objectName);
    widget->move(kFoldMargin, y);
    widget->resize(width, widget->sizeHint().height());
    return widget;
}

} // namespace

Vel_ObstacleWindow::Vel_ObstacleWindow(Vel_SampleMainWindow* mainWindow)
    : QWidget(nullptr), mainWindow_(mainWindow) {
    setObjectName("ObstacleWindow");
    setWindowTitle("Obstacles");

    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* openSettings = namedButton("OpenSettings", "Open Settings");
    auto* openBriefly = namedButton("OpenSettingsBriefly", "Open Settings Briefly");
    connect(openSettings, &QPushButton::clicked, this, [this] { this->openSettings(false); });
    connect(openBriefly, &QPushButton::clicked, this, [this] { this->openSettings(true); });
    buttons->addWidget(openSettings);
    buttons->addWidget(openBriefly);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* completerEdit = new QLineEdit;
    completerEdit->setObjectName("CompleterEdit");
    auto* completer = new QCompleter(
        QStringList{"alpha", "alphabet", "alpine", "alpaca", "beta", "betamax", "gamma", "delta"},
        completerEdit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completerEdit->setCompleter(completer);
    // The popup is a window of its own with no parent: named, so a press or key on it says so.
    completer->popup()->setObjectName("CompleterPopup");
    layout->addWidget(completerEdit);

    layout->addWidget(buildFold());
    layout->addWidget(buildWideList());
    layout->addWidget(buildNarrowCombo());

    auto* check = new QCheckBox("Obstacle check");
    check->setObjectName("ObstacleCheck");
    connect(check, &QCheckBox::toggled, this, [this](bool on) {
        mainWindow_->log(QString("toggled:ObstacleCheck:") + (on ? "on" : "off"));
    });
    layout->addWidget(check);
    layout->addStretch(1);

    setGeometry(kLeft, kTop, kWidth, kHeight);

    inputLog_ = new InputLog(mainWindow_, this);
    qApp->installEventFilter(inputLog_);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr)
            mainWindow_->log("focus:" + loggedName(now));
    });
}

Vel_ObstacleWindow::~Vel_ObstacleWindow() {
    qApp->removeEventFilter(inputLog_);
}

void Vel_ObstacleWindow::openSettings(bool brief) {
    // Parented by the main window, so it is transient for it and modal over it.
    auto* dialog = new QDialog(mainWindow_);
    dialog->setObjectName("SettingsDialog");
    dialog->setWindowTitle("Settings");
    dialog->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(dialog);
    auto* name = new QLineEdit;
    name->setObjectName("SettingsName");
    layout->addWidget(name);
    auto* close = namedButton("SettingsClose", "Close");
    connect(close, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(close);
    // However it ends (Close, Escape, the timer), it is logged and let go once.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        mainWindow_->log("closed:SettingsDialog");
        dialog->deleteLater();
    });
    dialog->resize(kSettingsSize);
    dialog->move(mainWindow_->pos() + kSettingsOffset);
    name->setFocus();
    dialog->show();
    mainWindow_->log("opened:SettingsDialog");
    showActive(dialog);
    if (brief)
        QTimer::singleShot(kBriefSettingsMs, dialog, [dialog] { dialog->close(); });
}

QWidget* Vel_ObstacleWindow::buildFold() {
    auto* area = new QScrollArea;
    area->setObjectName("FoldArea");
    area->setFixedHeight(kFoldAreaHeight);
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName("FoldContent");
    content->setFixedHeight(kFoldContentHeight);
    placed(new QLabel("Scroll down for the fields below the fold", content), "FoldLabel",
           kFoldMargin, kInnerFoldWidth);

    auto* inner = new QScrollArea(content);
    inner->setObjectName("InnerFold");
    inner->setGeometry(kFoldMargin, kInnerFoldY, kInnerFoldWidth, kInnerFoldHeight);
    inner->setWidgetResizable(true);
    auto* innerContent = new QWidget;
    innerContent->setObjectName("InnerFoldContent");
    innerContent->setFixedHeight(kInnerContentHeight);
    placed(new QLineEdit(innerContent), "DeepEdit", kDeepEditY, kFoldFieldWidth);
    inner->setWidget(innerContent);

    placed(new QLineEdit(content), "FoldEdit", kFoldEditY, kFoldFieldWidth);
    placed(new QCheckBox("Below the fold", content), "FoldCheck", kFoldCheckY, kFoldFieldWidth);
    area->setWidget(content);
    return area;
}

QWidget* Vel_ObstacleWindow::buildWideList() {
    auto* list = new QListWidget;
    list->setObjectName("WideList");
    list->setFixedHeight(kWideListHeight);
    for (int page = 1; page <= kWideItemCount; ++page) {
        auto* item = new QListWidgetItem(QString("page %1").arg(page), list);
        item->setSizeHint(QSize(kWideItemWidth, kWideItemHeight));
    }
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        mainWindow_->log("clicked:WideList:" + item->text());
    });
    return list;
}

QWidget* Vel_ObstacleWindow::buildNarrowCombo() {
    auto* combo = new QComboBox;
    combo->setObjectName("NarrowCombo");
    combo->setEditable(true);
    combo->setFixedWidth(kNarrowComboWidth);
    combo->addItems({"a long entry number one", "a long entry number two", "short"});
    // The popup stays as narrow as the box and shows the entries cut off, not shortened, so
    // their text runs beyond its edge.
    combo->view()->setMinimumWidth(0);
    combo->view()->setTextElideMode(Qt::ElideNone);
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo](int entry) {
        mainWindow_->log("chose:NarrowCombo:" + combo->itemText(entry));
    });
    return combo;
}
