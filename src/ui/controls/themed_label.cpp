/*
 * Labels that take their colour from a theme role at paint time and hand it to QLabel through the
 * palette.
 */
#include "ui/controls/themed_label.h"

#include "ui/controls/design_tokens.h"

namespace sepal {

ThemedLabel::ThemedLabel(const QString &text, QColor AppColors::*role, int pixelSize,
                         QWidget *parent, QFont::Weight weight)
    : QLabel(text, parent), _role(role) {
    setFont(uiFont(pixelSize, weight));
    // Markup in the text is shown as typed, not interpreted.
    setTextFormat(Qt::PlainText);
}

void ThemedLabel::setRole(QColor AppColors::*role) {
    _role = role;
    update();
}

void ThemedLabel::paintEvent(QPaintEvent *event) {
    // The colour is read while drawing, so a change of theme needs no bookkeeping here.
    const QColor wanted = color();
    // Setting a changed palette schedules another paint; on that pass the colours match, so it
    // goes straight to drawing.
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette own = palette();
        own.setColor(QPalette::WindowText, wanted);
        setPalette(own);
    }
    QLabel::paintEvent(event);
}

FieldLabel::FieldLabel(const QString &text, QWidget *parent)
    : ThemedLabel(text, &AppColors::textMuted, tokens::textSmall, parent) {}

} // namespace sepal
