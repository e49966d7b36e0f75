// Widgets of the name engine's tests that need a meta-object of their own.
#pragma once

#include <QLineEdit>

namespace vault {

// A password field as applications derive them, in a namespace of its own.
class PasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

} // namespace vault
