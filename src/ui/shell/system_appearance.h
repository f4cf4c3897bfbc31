#pragma once

#include "ui/shell/theme.h"

#include <QObject>

namespace sepal {

// Follows the operating system's light or dark setting, as the host's DesktopLook tells it, else
// the lightness of the system palette.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    explicit SystemAppearance(QObject *parent = nullptr);

    Brightness brightness() const { return _brightness; }

signals:
    void brightnessChanged(sepal::Brightness brightness);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSystemChanged();
    void update(Brightness brightness);
    static Brightness fromPalette();

    Brightness _brightness;
    // The system setting's answer, when it gave one; it outranks the palette.
    bool _systemDecides = false;
};

} // namespace sepal
