#include "Rox_RevealButton.h"

#include <QEvent>

Rox_RevealButton::Rox_RevealButton(QWidget* parent) : QToolButton(parent) {
    setCheckable(true);
    connect(this, &QToolButton::toggled, this, &Rox_RevealButton::applyRevealState);
}

Rox_RevealButton::~Rox_RevealButton() = default;

void Rox_RevealButton::setPanel(QWidget* panel) {
    if (panel_)
        panel_->removeEventFilter(this);
    panel_ = panel;
    if (!panel_)
        return;
    panel_->installEventFilter(this);
    applyRevealState(isChecked());
}

QWidget* Rox_RevealButton::panel() const {
    return panel_.data();
}

bool Rox_RevealButton::getRevealState() const {
    return isChecked();
}

bool Rox_RevealButton::eventFilter(QObject* watched, QEvent* event) {
    // ShowToParent/HideToParent come with every explicit show or hide of the panel, whether
    // or not its window is on screen, so they track what the user would get to see.
    if (watched == panel_ && event->type() == QEvent::ShowToParent)
        setChecked(true);
    else if (watched == panel_ && event->type() == QEvent::HideToParent)
        setChecked(false);
    return QToolButton::eventFilter(watched, event);
}

void Rox_RevealButton::applyRevealState(bool revealed) {
    if (panel_)
        panel_->setVisible(revealed);
}
