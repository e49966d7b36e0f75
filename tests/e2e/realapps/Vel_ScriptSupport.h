// What the scripts for real programs share: finding the program's widgets and bounded waits.
#pragma once

#include "Vel_ActivateWindow.h"
#include "Vel_FailureReason.h"
#include "Vel_Waits.h"

#include <QApplication>
#include <QWidget>

// The program's first visible widget of class T (the window's own included), or null.
template <class T> T* vel_visibleWidget(const char* className = nullptr) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QList<QWidget*> candidates = window->findChildren<QWidget*>();
        candidates.prepend(window);
        for (QWidget* widget : candidates) {
            T* typed = qobject_cast<T*>(widget);
            if (typed && widget->isVisible() && (!className || widget->inherits(className)))
                return typed;
        }
    }
    return nullptr;
}

// Waits (bounded) for that widget and gives it an object name, so that hierarchy names can
// address it: the program names none of its own.
template <class T>
T* vel_nameVisibleWidget(const QString& objectName, const char* className = nullptr) {
    T* found = nullptr;
    Vel_Toolkit::waitFor([&] { return (found = vel_visibleWidget<T>(className)) != nullptr; });
    if (found)
        found->setObjectName(objectName);
    return found;
}
