#pragma once

#include "core/vault_controller.h"

#include <QCoro/QCoroTask>

#include <memory>

class QWidget;

namespace sepal {

class AppShell;

// The program's use of the heap: while the vault is open the large buffers that a save frees are
// kept for the next; while it is locked freed memory goes back to the system, also once a screen
// that held the vault's texts is gone.
void manageHeap(VaultController &controller, AppShell &shell);

// The application's entry: owns the one vault controller and shows the app shell inside the
// host's window. Lives as long as the window.
class Application {
public:
    explicit Application(QWidget *window, VaultControllerOptions options = {});
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    // Starts in the background what the first screen needs and can have before the window
    // exists: the fonts. The host calls it as soon as the application object exists, after it
    // installed its DesktopLook, which reads the system's light or dark setting meanwhile; an
    // Application that was not prepared prepares itself.
    static void prepare();

    VaultController &controller() { return *_controller; }
    AppShell &shell() { return *_shell; }

private:
    std::unique_ptr<VaultController> _controller;
    AppShell *_shell;
    // Deciding between setup and unlock; it resumes into the controller after each step.
    QCoro::Task<> _startup;
};

} // namespace sepal
