#pragma once

#include "ui/shell/theme.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

namespace sepal {

// Keeps a root widget in the theme of one brightness; a change of brightness blends every
// colour role into the new set over 200 ms.
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr int transitionMs = 200;

    ThemeController(QWidget *root, Brightness brightness);

    Brightness brightness() const { return _brightness; }
    const AppColors &colors() const { return _colors; }

public slots:
    void setBrightness(sepal::Brightness brightness);

signals:
    void colorsChanged();

private:
    void apply(const AppColors &colors);

    QPointer<QWidget> _root;
    Brightness _brightness;
    AppColors _colors;
    AppColors _from;
    QVariantAnimation _transition;
};

} // namespace sepal
