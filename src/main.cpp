#include "main.h"

#include "core/clipboard_guard.h"
#include "core/system_bridge.h"
#include "ui/app_shell.h"
#include "ui/toolkit_clipboard.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace sepal {

App::App(QWidget *window, VaultControllerOptions options)
    : _controller(std::make_unique<VaultController>(std::move(options))),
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
