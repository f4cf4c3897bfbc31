#include "main.h"

#include "core/clipboard_guard.h"
#include "core/system_bridge.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/toolkit_clipboard.h"

#include <QFontDatabase>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>

namespace sepal {

namespace {

// Loading the system's font list takes several milliseconds; doing it beside the start-up work
// lets the first screen's text be laid out without that wait.
void warmUpFonts() {
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
}

} // namespace

App::App(QWidget *window, VaultControllerOptions options)
    : _controller((warmUpFonts(), std::make_unique<VaultController>(std::move(options)))),
      _shell(new AppShell(*_controller, window)) {
    ClipboardGuard::setPlainClipboard(std::make_shared<ToolkitClipboard>());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_shell);

    // Start-up decides between setup and unlock while the loading page is shown.
    _controller->init();
    QPointer<VaultController> controller = _controller.get();
    SystemBridge::listenForLock([controller] {
        if (controller)
            controller->lock();
    });
}

App::~App() {
    // The shell's screens refer to the controller: they go first.
    delete _shell;
}

} // namespace sepal
