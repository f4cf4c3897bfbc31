#pragma once

// The small painted pieces of the import dialog: step badges, tinted boxes, the count boxes,
// the elided file name and an icon that follows the theme.
#include "ui/controls/box_painter.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/icons.h"
#include "ui/controls/role_icon.h"
#include "ui/controls/themed_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sepal::import_dialog_detail {

// The number of a step in a small round badge.
class StepBadge : public QWidget {
public:
    StepBadge(int number, QWidget *parent) : QWidget(parent), _number(number) {
        setFixedSize(22, 22);
        setFont(uiFont(tokens::textCaption, QFont::DemiBold));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.border, 1));
        painter.setBrush(colors.surface);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(colors.textMuted);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(_number));
    }

private:
    int _number;
};

// A rounded box filled with one colour role at an opacity; holds its own layout.
class TintedBox : public QWidget {
public:
    TintedBox(QColor AppColors::*role, qreal opacity, QWidget *parent)
        : QWidget(parent), _role(role), _opacity(opacity) {}

    void setTint(QColor AppColors::*role, qreal opacity) {
        _role = role;
        _opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppColors colors = AppColors::of(this);
        QPainter painter(this);
        // A see-through box has no outline, but keeps the outlined box's shape.
        paintBox(painter, rect(),
                 {.fill = withOpacity(colors.*_role, _opacity),
                  .border = _opacity < 1 ? QColor(Qt::transparent) : colors.border});
    }

private:
    QColor AppColors::*_role;
    qreal _opacity;
};

// One line of text cut in the middle with an ellipsis when it does not fit, so that the end of a
// file name (its extension) stays visible.
class ElidedLabel : public ThemedLabel {
public:
    ElidedLabel(const QString &text, QWidget *parent)
        : ThemedLabel(text, &AppColors::text, tokens::textEmphasis, parent, QFont::DemiBold),
          _full(text) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setToolTip(text);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        ThemedLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(_full, Qt::ElideMiddle, width()));
    }

private:
    QString _full;
};

// A large number over its small label; a zero is drawn faint.
inline QWidget *countBox(int count, const QString &label, const QString &name, QWidget *parent) {
    auto *box = new TintedBox(&AppColors::background, 1, parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(tokens::space12, tokens::space10, tokens::space12, tokens::space10);
    layout->setSpacing(tokens::space2);
    auto *number = new ThemedLabel(QString::number(count),
                                   count == 0 ? &AppColors::textFaint : &AppColors::text,
                                   tokens::textValue, box, QFont::DemiBold);
    number->setObjectName(name);
    layout->addWidget(number);
    layout->addWidget(new ThemedLabel(label, &AppColors::textMuted, tokens::textSmall, box));
    return box;
}

} // namespace sepal::import_dialog_detail
