#pragma once

#include <QAccessible>

class QWidget;

namespace sepal {

// Gives the custom-painted controls their roles, names and states for assistive technology.
// Safe to call more than once.
void installAccessibility();

// Shows a custom-painted `widget` (a meter, a score, a pill) to assistive technology with `role`
// and `name`, and tells a change of the name. First called in the widget's constructor: a screen
// reader may ask for the widget as soon as it exists, and what it gets then keeps its role.
void setAccessibleText(QWidget *widget, QAccessible::Role role, const QString &name);

// Tab visits `widgets` in this order (fields by their editors).
void setTabChain(std::initializer_list<QWidget *> widgets);

// Makes a screen reader say what `widget` (a toast, a message line) now shows, without moving
// the focus.
void announce(QWidget *widget);

} // namespace sepal
