/*
 * Implements the small widgets an entry pane is stacked from: cut and selectable text, wrapping
 * pills, bordered rows, a warning and a fold-out toggle. Setters store the new state, then ask for
 * a new layout where the size may change and for a repaint where only the look does.
 * SelectableText and PillFlow depend on their width, so they lay themselves out again on each
 * resize. The paint code looks colours up in AppColors every time it runs and keeps none between
 * paints.
 */
#include "ui/screens/entry_detail_parts.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/entry_avatar.h"
#include "ui/controls/icons.h"
#include "ui/controls/themed_label.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>

namespace sepal::entry_detail_parts {

namespace {
constexpr int chevronSize = 14;
constexpr int noteIconSize = 14;
} // namespace

// The role is a pointer to a member of AppColors, not a colour, so the palette in force is
// consulted at each paint.
ElidedLabel::ElidedLabel(QColor AppColors::*role, const QFont &font, QWidget *parent)
    : QWidget(parent), _role(role) {
    setAccessibleText(this, QAccessible::StaticText, QString());
    setFont(font);
    // Ignored lets the layout give the label any width whatever its text; the height stays at the
    // one line that sizeHint reports.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text) {
    if (text == _text)
        return;
    _text = text;
    // Read whole, also where the screen cuts it.
    setAccessibleName(text);
    refreshToolTip();
    updateGeometry();
    update();
}

// A cut text can still be read whole by resting the pointer on it.
void ElidedLabel::refreshToolTip() {
    // A 200 px text in a 150 px label gets a tooltip; at 200 px or wider it fits, and the empty
    // string removes the tooltip.
    setToolTip(fontMetrics().horizontalAdvance(_text) > width() ? _text : QString());
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Whether the text is cut depends on the width too, so setText alone can't keep the tooltip
    // right.
    refreshToolTip();
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(AppColors::of(this).*_role);
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(_text, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

SelectableText::SelectableText(const QFont &font, QWidget *parent) : SecretTextEdit(parent) {
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No scroll bars are needed, as fitHeight makes the widget as tall as its text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // A long value without spaces has to break inside the word, or its end would run past the edge
    // with no way to scroll to it.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab passes over the text, while a click gives it the focus that keyboard selection needs.
    setFocusPolicy(Qt::ClickFocus);
    setFont(font);
    // Qt's default margin would indent the text and add to the height measured in fitHeight.
    document()->setDocumentMargin(0);
    setAutoFillBackground(false);
    // The viewport is a widget of its own, so it needs the same setting for the background behind
    // to show through.
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fitHeight();
}

void SelectableText::setText(const QString &text) {
    // Setting the text again would drop the user's selection, so an unchanged value leaves the
    // document alone.
    if (text == toPlainText())
        return;
    setPlainText(text);
    fitHeight();
}

QSize SelectableText::sizeHint() const {
    // The width is a fixed number of average characters, independent of the text; the height is
    // the one fitHeight last set.
    return {fontMetrics().averageCharWidth() * 16, height()};
}

QSize SelectableText::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 4, height()};
}

// The width must be set first, since it decides the wrapping and so the height. A document 50.4 px
// high gives 51, and an empty one still gets a full line. Setting the height causes another resize
// event, which comes back here; the comparison ends that loop once the height is stable.
void SelectableText::fitHeight() {
    document()->setTextWidth(viewport()->width());
    const int lineHeight = fontMetrics().height();
    const int height = qMax(lineHeight, qCeil(document()->size().height()));
    if (height != this->height())
        setFixedHeight(height);
}

void SelectableText::resizeEvent(QResizeEvent *event) {
    SecretTextEdit::resizeEvent(event);
    fitHeight();
}

PillFlow::PillFlow(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PillFlow::setPills(const QList<std::pair<QString, QColor AppColors::*>> &pills) {
    // Deleted at once rather than later, because arrange and labels find the pills by searching
    // the direct children and would still meet the old ones.
    qDeleteAll(findChildren<Pill *>(Qt::FindDirectChildrenOnly));
    // Children added to a parent that is already visible stay hidden until shown, hence the
    // explicit show.
    for (const auto &[label, role] : pills)
        (new Pill(label, role, this))->show();
    // New pills need not change the widget's width, so no resize event can be relied on to place
    // them.
    arrange(width(), true);
    updateGeometry();
}

QStringList PillFlow::labels() const {
    QStringList labels;
    for (const Pill *pill : findChildren<Pill *>(Qt::FindDirectChildrenOnly))
        labels.append(pill->label());
    return labels;
}

// Walks the pills and returns the total height, moving them only when `place` is set, so measuring
// and placing can't disagree. With width 100, gap 6 and pills 40, 50 and 30 wide, all 20 high: the
// first two sit at x 0 and 46, the third would end at 132 and wraps to y 26, and the result is 46.
// Without pills it is 0.
int PillFlow::arrange(int width, bool place) const {
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (Pill *pill : findChildren<Pill *>(Qt::FindDirectChildrenOnly)) {
        const QSize size = pill->sizeHint();
        // The test for x > 0 keeps a pill wider than the whole line from leaving an empty line
        // above itself.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += lineHeight + gap;
            lineHeight = 0;
        }
        if (place)
            pill->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + gap;
        lineHeight = qMax(lineHeight, size.height());
    }
    return y + lineHeight;
}

int PillFlow::heightForWidth(int width) const {
    return arrange(width, false);
}

QSize PillFlow::sizeHint() const {
    return {0, arrange(qMax(width(), 1), false)};
}

void PillFlow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

FieldBox::FieldBox(QWidget *parent) : QWidget(parent), _rows(new QVBoxLayout(this)) {
    // The margin keeps the rows off the border, which is painted underneath them.
    _rows->setContentsMargins(tokens::hairline, tokens::hairline, tokens::hairline,
                              tokens::hairline);
    _rows->setSpacing(0);
}

void FieldBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintBox(painter, rect(), {.border = AppColors::of(this).border});
}

FieldRow::FieldRow(const QString &label, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(tokens::space16, tokens::space12, tokens::space10, tokens::space12);
    row->setSpacing(tokens::space12);
    auto *column = new QVBoxLayout;
    column->setSpacing(tokens::space4);
    // An empty label adds no widget, so the value doesn't sit below a blank line.
    if (!label.isEmpty())
        column->addWidget(new FieldLabel(label, this));
    _value = new QVBoxLayout;
    _value->setSpacing(tokens::space8);
    column->addLayout(_value);
    // The stretch gives spare width to the column and so keeps the actions at the right end.
    row->addLayout(column, 1);
    _actions = new QHBoxLayout;
    _actions->setSpacing(tokens::space2);
    row->addLayout(_actions);
}

void FieldRow::addAction(QWidget *action) {
    _actions->addWidget(action, 0, Qt::AlignVCenter);
}

void FieldRow::setDivider(bool divider) {
    if (divider == _divider)
        return;
    // The line is drawn inside the row's top margin, so a repaint is enough and nothing moves.
    _divider = divider;
    update();
}

void FieldRow::paintEvent(QPaintEvent *) {
    if (!_divider)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), tokens::hairline), AppColors::of(this).border);
}

WarningNote::WarningNote(const QString &text, QWidget *parent)
    : QWidget(parent), _label(new ThemedLabel(text, &AppColors::danger, tokens::textSmall, this)) {
    _label->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    // The left margin reserves room for the painted icon, which is not in the layout: with spaces
    // of 12 and 8 the text starts at 12 + 14 + 8 = 34.
    row->setContentsMargins(tokens::space12 + noteIconSize + tokens::space8, tokens::space10,
                            tokens::space12, tokens::space10);
    row->addWidget(_label);
}

QString WarningNote::text() const {
    return _label->text();
}

void WarningNote::paintEvent(QPaintEvent *) {
    const QColor danger = AppColors::of(this).danger;
    QPainter painter(this);
    paintBox(painter, rect(), {.fill = withOpacity(danger, 0.08), .radius = tokens::tileRadius});
    // Centres the icon on the first line of text, not on the whole note, so it stays at the top
    // when the text wraps. With a top space of 10 and a 20 px line, it starts at 13.
    const int lineTop = tokens::space10 + (_label->fontMetrics().height() - noteIconSize) / 2;
    painter.drawPixmap(
        QPointF(tokens::space12, lineTop),
        iconPixmap(QStringLiteral("info"), danger, noteIconSize, devicePixelRatioF()));
}

HistoryToggle::HistoryToggle(QWidget *parent) : QWidget(parent) {
    setFont(uiFont(tokens::textBody, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HistoryToggle::setState(int count, bool expanded) {
    _count = count;
    _expanded = expanded;
    // The count is part of the text, so going from 9 to 10 widens the widget.
    updateGeometry();
    update();
}

QString HistoryToggle::text() const {
    return QStringLiteral("Riwayat password (%1)").arg(_count);
}

QSize HistoryToggle::sizeHint() const {
    // The gap of 6 and the chevron size must match paintEvent, which places the chevron by them. A
    // 150 px text gives a width of 174.
    return {fontMetrics().horizontalAdvance(text()) + 6 + chevronSize + 4,
            qMax(fontMetrics().height(), chevronSize) + 8};
}

void HistoryToggle::enterEvent(QEnterEvent *) {
    _hovered = true;
    update();
}

void HistoryToggle::leaveEvent(QEvent *) {
    _hovered = false;
    update();
}

void HistoryToggle::mousePressEvent(QMouseEvent *event) {
    // Accepting the press keeps it from the parent and makes the matching release arrive here,
    // even from outside the widget.
    event->accept();
}

void HistoryToggle::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // Dragging off before letting go therefore cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void HistoryToggle::paintEvent(QPaintEvent *) {
    const AppColors colors = AppColors::of(this);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(_hovered ? colors.text : colors.textMuted);
    const int textWidth = fontMetrics().horizontalAdvance(text());
    painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    const QString chevron =
        _expanded ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down");
    painter.drawPixmap(QPointF(textWidth + 6, (height() - chevronSize) / 2.0),
                       iconPixmap(chevron, colors.textFaint, chevronSize, devicePixelRatioF()));
}

} // namespace sepal::entry_detail_parts
