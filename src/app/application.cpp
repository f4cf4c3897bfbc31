#include "app/application.h"

#include "core/clipboard_guard.h"
#include "core/heap.h"
#include "core/system_bridge.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/theme.h"
#include "ui/shell/toolkit_clipboard.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>

namespace sepal {

namespace {

// Loading the system's font list and matching the interface's two families against it take
// several milliseconds; done beside the start-up work, into the font database that all threads
// share, they leave the first screen's text only its own font engines to load.
void warmUpFonts() {
    const QList<QFont> families{uiFont(13), makerFont(16)};
    QThreadPool::globalInstance()->start([families] {
        for (const QFont &font : families) {
            const QFontMetrics metrics(font);
            metrics.height();
            metrics.horizontalAdvance(QStringLiteral("sepal"));
        }
    });
}

} // namespace

void manageHeap(VaultController &controller, AppShell &shell) {
    keepFreeHeap(controller.status() == VaultStatus::unlocked);
    QObject::connect(&controller, &VaultController::changed, &shell,
                     [&controller] { keepFreeHeap(controller.status() == VaultStatus::unlocked); });
    QObject::connect(&shell, &AppShell::memoryFreed, &shell, [] { releaseFreeHeap(); });
}

void Application::prepare() {
    static const bool prepared = [] {
        limitHeapArenas();
        warmUpFonts();
        return true;
    }();
    Q_UNUSED(prepared);
}

Application::Application(QWidget *window, VaultControllerOptions options)
    : _controller((prepare(), std::make_unique<VaultController>(std::move(options)))),
      _shell(new AppShell(*_controller, window)) {
    ClipboardGuard::setPlainClipboard(std::make_shared<ToolkitClipboard>());
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_shell);

    manageHeap(*_controller, *_shell);
    // Start-up decides between setup and unlock while the loading page is shown.
    _startup = _controller->init();
    QPointer<VaultController> controller = _controller.get();
    SystemBridge::listenForLock([controller] {
        if (controller)
            controller->lock();
    });
    // A copied secret does not outlive the program: cleared while the host that put it on the
    // clipboard still serves the channel, and before the toolkit offers what it owns to the
    // desktop's clipboard manager for keeping.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, _shell,
                     [] { QCoro::waitFor(ClipboardGuard::clearNow()); });
}

Application::~Application() {
    // A quit that comes while an edit is being saved waits for that save: the edit was confirmed
    // on screen, and cut short here it would be lost.
    QCoro::waitFor(_controller->savesDone());
    QCoro::waitFor(ClipboardGuard::clearNow());
    // The shell's screens refer to the controller: they go first.
    delete _shell;
    // A quit in the first moments finds start-up still reading the vault's folder on a worker;
    // it ends before the controller it reports to, and nothing of it outlives the program.
    QCoro::waitFor(_startup);
}

} // namespace sepal
