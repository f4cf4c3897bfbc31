#pragma once

#include "ui/shell/theme.h"

#include <QObject>

class QDBusVariant;

namespace sepal {

// Follows the operating system's light or dark setting. Linux: the desktop portal's
// "org.freedesktop.appearance color-scheme" and its change signal, else the lightness of the
// system palette; Windows: the "AppsUseLightTheme" value of the current user, watched for changes.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    explicit SystemAppearance(QObject *parent = nullptr);

    // Starts asking the system for its setting in the background, so that the next
    // SystemAppearance need not wait for the whole answer (on Linux a connection to the session
    // bus and two calls).
    static void prepare();

    Brightness brightness() const { return _brightness; }

signals:
    void brightnessChanged(sepal::Brightness brightness);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onPortalSettingChanged(const QString &group, const QString &key,
                                const QDBusVariant &value);

private:
    void update(Brightness brightness);
    static Brightness fromPalette();

    Brightness _brightness;
    // The system setting's answer (portal or registry), when it gave one; it outranks the palette.
    bool _portalDecides = false;
};

} // namespace sepal
