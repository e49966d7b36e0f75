// The host's reveal button: a checkable tool button that shows its panel while checked.
#pragma once

#include "RoxCoreExport.h"

#include <QPointer>
#include <QToolButton>

class ROXCORE_EXPORT Rox_RevealButton : public QToolButton {
    Q_OBJECT
public:
    explicit Rox_RevealButton(QWidget* parent = nullptr);
    ~Rox_RevealButton() override;

    // The panel follows the button from now on: hidden unless the button is checked. Showing
    // or hiding the panel by other means checks or unchecks the button, so the two never
    // disagree. Null detaches the current panel.
    void setPanel(QWidget* panel);
    QWidget* panel() const;

    // True when the panel is revealed (the button is checked); a click toggles it.
    bool getRevealState() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyRevealState(bool revealed);

    QPointer<QWidget> panel_;
};
