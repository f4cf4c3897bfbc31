#pragma once

#include "core/vault_controller.h"

#include <memory>

class QWidget;

namespace sepal {

class AppShell;

// The application's entry: owns the one vault controller and shows the app shell inside the
// host's window. Lives as long as the window.
class App {
public:
    explicit App(QWidget *window, VaultControllerOptions options = {});
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    VaultController &controller() { return *_controller; }
    AppShell &shell() { return *_shell; }

private:
    std::unique_ptr<VaultController> _controller;
    AppShell *_shell;
};

} // namespace sepal
