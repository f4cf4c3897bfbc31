#pragma once

#include "ui/shell/desktop_look.h"

#include <future>

class QDBusVariant;

namespace sepal {

// The desktop portal's "org.freedesktop.appearance color-scheme" and its change signal, and
// whether the X server runs a compositing manager.
class LinuxLook final : public DesktopLook {
    Q_OBJECT
public:
    // Starts reading the portal's setting in the background at once (a connection to the session
    // bus and two calls), so that the first screen need not wait for the whole answer.
    LinuxLook();

    std::optional<Brightness> brightness() override;
    bool translucentWindows() override;

private slots:
    void onPortalSettingChanged(const QString &group, const QString &key,
                                const QDBusVariant &value);

private:
    std::future<std::optional<Brightness>> _firstAnswer;
    std::optional<Brightness> _brightness;
    bool _watching = false;
};

} // namespace sepal
