#pragma once

#include "ui/shell/theme.h"

#include <QWidget>

namespace sepal {

// An icon of the bundled set in one colour role, drawn at paint time so it follows the theme.
class RoleIcon : public QWidget {
public:
    RoleIcon(const QString &icon, QColor AppColors::*role, int size, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _icon;
    QColor AppColors::*_role;
};

} // namespace sepal
