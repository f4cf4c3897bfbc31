// The program picks its platform's host: Windows in windows/windows_program.cpp, Linux here.
#ifdef _WIN32
#include "windows/windows_program.h"

int main(int argc, char *argv[]) {
    return sepal::runWindowsProgram(argc, argv);
}
#else
#include "app/application.h"

#include "command_line.h"
#include "core/app_info.h"
#include "core/process_hardening.h"
#include "display_guard.h"
#include "early_keys.h"
#include "linux/linux_host.h"
#include "linux/linux_look.h"
#include "linux/window_activation.h"
#include "main_window.h"
#include "single_instance.h"
#include "startup_milestones.h"
#include "startup_trace.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

QStringList argumentsOf(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// The token with which the desktop lets the window of this start come forward.
QByteArray activationToken() {
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

} // namespace

int main(int argc, char *argv[]) {
    sepal::hardenProcess();
    // Answered before any connection to the display, so they work without one.
    if (const auto information = sepal::informationRequested(argumentsOf(argc, argv))) {
        std::fputs(information->toLocal8Bit().constData(), stdout);
        return 0;
    }

    // Read before Qt starts: its display plug-ins take these variables out of the environment.
    const QByteArray launchToken = activationToken();
    auto displayGuard = std::make_unique<sepal::DisplayGuard>();
    QApplication application(argc, argv);
    displayGuard.reset();
    // Only once the toolkit has taken out the options that are its own.
    if (const auto unknown = sepal::unknownOption(QCoreApplication::arguments())) {
        std::fputs(unknown->toLocal8Bit().constData(), stderr);
        return sepal::unknownOptionExitCode;
    }
    QApplication::setOrganizationName(QStringLiteral("Lumewright"));
    QApplication::setApplicationName(QStringLiteral("sepal"));
    QApplication::setApplicationVersion(sepal::programVersion());
    // The desktop entry's name: Wayland's app id, which docks match against the entry.
    QGuiApplication::setDesktopFileName(sepal::build::appId());

    sepal::SingleInstance instance(sepal::SingleInstance::socketPathForThisUser());
    switch (instance.start(launchToken)) {
    case sepal::SingleInstance::Role::handedOver:
        return 0;
    case sepal::SingleInstance::Role::noAnswer:
        std::fputs("sepal sudah berjalan, tetapi tidak menjawab.\n", stderr);
        return 1;
    case sepal::SingleInstance::Role::first:
    case sepal::SingleInstance::Role::unguarded:
        break;
    }
    // Fonts and the system's light or dark setting come in while the window is set up.
    sepal::LinuxLook look;
    sepal::setDesktopLook(&look);
    sepal::Application::prepare();

    sepal::MainWindow window;
    QObject::connect(&instance, &sepal::SingleInstance::activationRequested, &window,
                     [&window](const QByteArray &token) { sepal::bringToFront(window, token); });
    sepal::Application app(&window);
    sepal::StartupMilestones milestones(window, app);
    const sepal::EarlyKeys earlyKeys(window, milestones);
    sepal::traceStartup(milestones);
    window.loadIconOn(&milestones, &sepal::StartupMilestones::firstScreenDrawn);
    // Its bus connections can wait until the first screen is drawn: a vault that starts locked
    // needs no lock, and nothing can be copied before it is open.
    std::unique_ptr<sepal::LinuxHost> systemHost;
    QObject::connect(&milestones, &sepal::StartupMilestones::firstScreenDrawn, &window,
                     [&systemHost] { systemHost = sepal::LinuxHost::create(); });
    window.showAfterFirstFrame();
    return QApplication::exec();
}
#endif
