#pragma once

#include "core/vault_controller.h"

#include <memory>

class QWidget;

namespace sepal {

class AppShell;

// The application's entry: owns the one vault controller and shows the app shell inside the
// host's window. Lives as long as the window.
class Application {
public:
    explicit Application(QWidget *window, VaultControllerOptions options = {});
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Starts in the background what the first screen needs and can have before the window
    // exists: the fonts and the system's light or dark setting. The host calls it as soon as the
    // application object exists; an Application that was not prepared prepares itself.
    static void prepare();

    VaultController &controller() { return *_controller; }
    AppShell &shell() { return *_shell; }

private:
    std::unique_ptr<VaultController> _controller;
    AppShell *_shell;
};

} // namespace sepal
