/*
 * Paints a fixed square icon, looking up its role's colour at each paint and asking for a pixmap
 * at the screen's pixel ratio.
 */
#include "ui/controls/role_icon.h"

#include "ui/controls/icons.h"

#include <QPainter>

namespace sepal {

RoleIcon::RoleIcon(const QString &icon, QColor AppColors::*role, int size, QWidget *parent)
    : QWidget(parent), _icon(icon), _role(role) {
    setFixedSize(size, size);
}

void RoleIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(0, 0,
                       iconPixmap(_icon, AppColors::of(this).*_role, width(), devicePixelRatioF()));
}

} // namespace sepal
