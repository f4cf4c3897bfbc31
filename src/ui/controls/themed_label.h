#pragma once

#include "ui/shell/theme.h"

#include <QLabel>

namespace sepal {

// A line of text in one colour role of the theme in force, at a given size.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString &text, QColor AppColors::*role, int pixelSize,
                QWidget *parent = nullptr, QFont::Weight weight = QFont::Normal);

    void setRole(QColor AppColors::*role);
    QColor AppColors::*role() const { return _role; }
    // The colour it is drawn in now.
    QColor color() const { return AppColors::of(this).*_role; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor AppColors::*_role;
};

// The small muted label above a field or a list.
class FieldLabel : public ThemedLabel {
    Q_OBJECT
public:
    explicit FieldLabel(const QString &text, QWidget *parent = nullptr);
};

} // namespace sepal
