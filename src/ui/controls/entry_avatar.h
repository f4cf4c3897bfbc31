#pragma once

#include "ui/shell/theme.h"

#include <QWidget>

class QPainter;

namespace sepal {

// A square with the first letter of an entry's title.
class EntryAvatar : public QWidget {
    Q_OBJECT
public:
    explicit EntryAvatar(const QString &title, int size = 32, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString letter() const { return letterFor(_title); }

    // The title without surrounding blanks, first UTF-16 unit, upper case; "?" when blank.
    static QString letterFor(const QString &title);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _title;
};

// The letter's face for an avatar `side` pixels square.
QFont avatarFont(int side);

// The avatar and the pill drawn in place, for the lists' delegates that draw their rows whole.
// The painter's font is the letter's or the label's.
void paintAvatar(QPainter &painter, const QRectF &box, const QString &title, const QColor &fill,
                 const AppColors &colors);
void paintPill(QPainter &painter, const QRectF &box, const QString &label, const QColor &ink);
// A pill's face, and its size around `label` in that face.
QFont pillFont();
QSize pillSize(const QFontMetrics &metrics, const QString &label);

// A small capsule: the label in a colour, on that colour at 12 % opacity.
class Pill : public QWidget {
    Q_OBJECT
public:
    Pill(const QString &label, const QColor &color, QWidget *parent = nullptr);
    // Follows a colour role of the theme in force.
    Pill(const QString &label, QColor AppColors::*role, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setColor(const QColor &color);
    QString label() const { return _label; }
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _label;
    QColor _color;
    QColor AppColors::*_role = nullptr;
};

} // namespace sepal
