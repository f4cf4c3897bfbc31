#pragma once

#include "ui/shell/desktop_look.h"

#include <memory>

namespace sepal {

// The "AppsUseLightTheme" value of the current user, watched for changes.
class WindowsLook final : public DesktopLook {
    Q_OBJECT
public:
    WindowsLook();
    ~WindowsLook() override;

    std::optional<Brightness> brightness() override;

private:
    class Watch;
    std::unique_ptr<Watch> _watch;
};

} // namespace sepal
