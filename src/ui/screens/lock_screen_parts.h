#pragma once

// Pieces shared by the setup and unlock screens: the centred column, link texts, the tick box.
#include "ui/controls/app_mark.h"
#include "ui/controls/box_painter.h"
#include "ui/controls/scroll_page.h"
#include "ui/controls/spinner.h"
#include "ui/controls/tap_button.h"
#include "ui/controls/themed_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace sepal {

namespace lock_screens_detail {

constexpr int columnWidth = 340;

// An underlined text that acts like a link; a button underneath.
class LinkLabel : public TapButton {
    Q_OBJECT
public:
    LinkLabel(const QString &text, QColor AppColors::*role, QWidget *parent)
        : TapButton(parent), _role(role) {
        setText(text);
        QFont underlined = uiFont(tokens::textSmall);
        underlined.setUnderline(true);
        setFont(underlined);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * ringInset,
                metrics.height() + 2 * (int(tokens::focusRingWidth) + 1)};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintFocusRing(painter, rect(), tokens::tagRadius);
        painter.setPen(AppColors::of(this).*_role);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Room for the focus ring beside the text; above and below it keeps a pixel clear of the
    // text and its underline.
    static constexpr int ringInset = 4;
    QColor AppColors::*_role;
};

// The tick box: filled with `accent` and a tick in `onAccent` when set.
class CheckBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int box = 16;

    explicit CheckBox(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("checkbox"));
        setFixedSize(box, box);
        setCursor(Qt::PointingHandCursor);
    }
    void setChecked(bool checked) {
        _checked = checked;
        update();
    }
    bool isChecked() const { return _checked; }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        if (_checked) {
            // Filled to where the unchecked box's outline runs, so both have one size.
            paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                     {.fill = colors.accent, .radius = tokens::tagRadius});
            painter.setPen(QPen(colors.onAccent, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({{4.0, 8.4}, {6.8, 11.0}, {12.0, 5.2}}));
        } else {
            paintBox(painter, rect(),
                     {.fill = colors.background,
                      .border = colors.textFaint,
                      .radius = tokens::tagRadius});
        }
    }

private:
    bool _checked = false;
};

// A checkbox and its sentence; a click anywhere on the row toggles it. Tab reaches it, Space
// toggles it and Enter submits, so the screen works without a mouse. Its focus ring is drawn by
// the column, since it reaches past the column's edge.
class AcknowledgementRow : public TapButton {
    Q_OBJECT
public:
    AcknowledgementRow(const QString &text, QWidget *parent)
        : TapButton(parent), _box(new CheckBox(this)) {
        setCheckable(true);
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(tokens::space10);
        auto *label = new ThemedLabel(text, &AppColors::textMuted, tokens::textSmall, this);
        label->setWordWrap(true);
        _box->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_box, 0, Qt::AlignTop);
        row->addWidget(label, 1);
        connect(this, &QAbstractButton::toggled, _box, &CheckBox::setChecked);
        connect(this, &QAbstractButton::clicked, this, &AcknowledgementRow::changed);
    }
    // Where the focus ring goes, in this row's coordinates: around the box, clear of it.
    QRectF focusRing() const {
        constexpr qreal out = tokens::focusRingWidth + ringGap;
        return QRectF(_box->geometry()).adjusted(-out, -out, out, out);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

signals:
    void changed(bool checked);
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            emit submitted();
        else
            TapButton::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override {
        TapButton::focusInEvent(event);
        if (parentWidget())
            parentWidget()->update();
    }
    void focusOutEvent(QFocusEvent *event) override {
        TapButton::focusOutEvent(event);
        if (parentWidget())
            parentWidget()->update();
    }
    void paintEvent(QPaintEvent *) override {}

private:
    CheckBox *_box;
};

// A small spinner at the end of a field.
class SpinnerBox : public QWidget {
public:
    explicit SpinnerBox(QWidget *parent) : QWidget(parent), _spinner(this) {
        setObjectName(QStringLiteral("spinner"));
        setFixedSize(30, 30);
        _spinner.setRunning(true);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        _spinner.paint(painter, QRectF(8, 8, 14, 14), AppColors::of(this).textMuted);
    }

private:
    Spinner _spinner;
};

// The column itself: 340 wide for its controls, with a little room on each side where the
// focus ring of a control at the column's edge is drawn.
class Column : public QWidget {
public:
    static constexpr int bleed = 4;

    explicit Column(QWidget *parent) : QWidget(parent) { setFixedWidth(columnWidth + 2 * bleed); }

    // The ring of the focused acknowledgement row, in this column's coordinates; empty when no
    // row of the column has the focus.
    QRectF focusRing() const {
        const auto *row = qobject_cast<const AcknowledgementRow *>(focusWidget());
        if (!row || !row->hasFocus() || row->parentWidget() != this)
            return {};
        return row->focusRing().translated(row->pos());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const QRectF ring = focusRing();
        if (ring.isEmpty())
            return;
        QPainter painter(this);
        paintRing(painter, ring, AppColors::of(this).accent, tokens::controlRadius);
    }
};

// The narrow centred column of the lock screens, scrollable when the window is low, with the
// maker's mark near the bottom edge below the scrolling part, so that it never covers a control.
class CenteredCard : public QWidget {
public:
    static constexpr int markBottom = tokens::space28;

    CenteredCard(int markSize, QWidget *parent) : QWidget(parent) {
        auto *column = new Column(nullptr);
        auto *scroll = new ScrollPage(column, QMargins(0, tokens::space32, 0, tokens::space16),
                                      ColumnPlacement::centred, Qt::AlignVCenter, this);
        scroll->setObjectName(QStringLiteral("scroll"));
        _column = scroll->column();
        _column->setContentsMargins(Column::bleed, 0, Column::bleed, 0);
        auto *fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, markBottom);
        fill->setSpacing(tokens::space12);
        fill->addWidget(scroll, 1);
        fill->addWidget(new DeveloperMark(tokens::textSmall, this), 0, Qt::AlignHCenter);
        _column->addWidget(new AppMark(markSize, column), 0, Qt::AlignHCenter);
    }

    QVBoxLayout *column() const { return _column; }
    QWidget *columnWidget() const { return _column->parentWidget(); }

    // Adds a control across the column's full width.
    void add(QWidget *widget, int spaceBefore) {
        if (spaceBefore > 0)
            _column->addSpacing(spaceBefore);
        _column->addWidget(widget);
    }

private:
    QVBoxLayout *_column;
};

inline ThemedLabel *centredText(const QString &text, QColor AppColors::*role, int size,
                                QWidget *parent, QFont::Weight weight = QFont::Normal) {
    auto *label = new ThemedLabel(text, role, size, parent, weight);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace lock_screens_detail

inline void fillWith(QWidget *screen, QWidget *card) {
    screen->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
}

} // namespace sepal
