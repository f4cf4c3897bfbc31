/*
 * Connects custom-painted widgets to Qt's accessibility system through one interface factory. Tap
 * buttons are recognised by their type and report live state from the button; other widgets are
 * recognised by a dynamic property that setAccessibleText stores on them. The remaining functions
 * set the tab order and raise alerts, and need no factory.
 */
#include "ui/controls/accessibility.h"

#include "ui/controls/tap_button.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace sepal {

namespace {

// Both the mark that makes the factory accept a widget and the place where its role is kept as an
// int.
constexpr char roleProperty[] = "sepalAccessibleRole";

class AccessibleTapButton : public QAccessibleWidget {
public:
    explicit AccessibleTapButton(TapButton *button)
        : QAccessibleWidget(button, button->accessibleRole()) {}

    QAccessible::Role role() const override { return button()->accessibleRole(); }

    QString text(QAccessible::Text kind) const override {
        const TapButton *b = button();
        if (kind == QAccessible::Name) {
            // The first non-empty one wins: a button with no accessible name and no text, only the
            // tooltip Copy, is named Copy.
            for (const QString &name : {b->accessibleName(), b->text(), b->toolTip()})
                if (!name.isEmpty())
                    return name;
            return {};
        }
        if (kind == QAccessible::Description && b->accessibleDescription().isEmpty() &&
            b->toolTip() != text(QAccessible::Name))
            return b->toolTip();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const TapButton *b = button();
        state.focusable = b->isEnabled();
        state.busy = b->isBusy();
        if (b->isCheckable()) {
            state.checkable = true;
            state.checked = b->isChecked();
        }
        state.pressed = b->isDown();
        // Runs last, so the button can add to or change what was set above.
        b->addAccessibleState(state);
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override {
        // Press and toggle both become a click, which flips a checkable button by its usual path.
        // An inactive button ignores them.
        if (action == pressAction() || action == toggleAction()) {
            if (button()->isActive())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts nothing but a TapButton.
    TapButton *button() const { return static_cast<TapButton *>(widget()); }
};

// A custom-painted widget that shows a text, a value or a group.
class AccessibleText : public QAccessibleWidget {
public:
    explicit AccessibleText(QWidget *widget) : QAccessibleWidget(widget) {}
    QAccessible::Role role() const override {
        return QAccessible::Role(widget()->property(roleProperty).toInt());
    }
};

QAccessibleInterface *makeInterface(const QString &, QObject *object) {
    // Tested first, so a tap button keeps its button interface even if it carries the role
    // property. A null result leaves the object to Qt's other factories.
    if (auto *button = qobject_cast<TapButton *>(object))
        return new AccessibleTapButton(button);
    if (object && object->isWidgetType() && object->property(roleProperty).isValid())
        return new AccessibleText(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installAccessibility() {
    // The static's initialiser runs once per process, so repeated calls do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void setAccessibleText(QWidget *widget, QAccessible::Role role, const QString &name) {
    installAccessibility();
    // Stored before the name: the name change may make Qt ask for the interface, and the factory
    // needs the role by then.
    widget->setProperty(roleProperty, int(role));
    // The toolkit tells a change of the name to assistive technology.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

// Links neighbours in pairs: three widgets A, B, C give A to B, then B to C. A single widget
// changes nothing.
void setTabChain(std::initializer_list<QWidget *> widgets) {
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void announce(QWidget *widget) {
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace sepal
