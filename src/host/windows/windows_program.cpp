/*
 * Runs the whole desktop process on Windows: it hardens the process, sets up the console and COM,
 * and only then reads the command line. An information request or a second start returns before Qt
 * exists. Otherwise the QApplication, the main window, the host and the application are built on
 * the stack in that order, so they are destroyed in reverse and the QApplication outlives the
 * window. Control then stays in the Qt event loop, whose result becomes the exit code.
 */
#include "windows_program.h"

#include "app/application.h"
#include "command_line.h"
#include "core/app_info.h"
#include "core/build_settings.h"
#include "core/process_hardening.h"
#include "early_keys.h"
#include "main_window.h"
#include "startup_milestones.h"
#include "startup_trace.h"
#include "win32/arguments.h"
#include "win32/com_apartment.h"
#include "win32/console.h"
#include "win32/single_instance.h"
#include "win32/window_geometry.h"
#include "windows_host.h"
#include "windows_look.h"

#include <QApplication>

#include <cstdio>

namespace sepal {

namespace {

// The program's path first, as on every platform, then the application's arguments.
QStringList commandLineArguments() {
    // The first entry is the fixed word sepal, so two arguments give a list of three.
    QStringList arguments{QStringLiteral("sepal")};
    for (const std::string &argument : win32::applicationArguments(GetCommandLineW())) {
        arguments << QString::fromStdString(argument);
    }
    return arguments;
}

} // namespace

int runWindowsProgram(int argc, char *argv[]) {
    hardenProcess();
    win32::ProcessConsole console;
    win32::setUpConsole(console);
    const win32::ComApartment com;

    // Comes before the single-instance check, so a request for information is answered even while
    // sepal is running.
    if (const auto information = informationRequested(commandLineArguments())) {
        std::fputs(information->toUtf8().constData(), stdout);
        return 0;
    }

    // Decided before Qt starts, so a second start ends at once.
    const win32::SingleInstance instance(build::appId().toStdWString());
    if (!instance.isFirst()) {
        if (instance.bringRunningToFront(std::chrono::seconds(5))) {
            return 0;
        }
        std::fputs("sepal sudah berjalan, tetapi tidak menjawab.\n", stderr);
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumewright"));
    QApplication::setApplicationName(QStringLiteral("sepal"));
    QApplication::setApplicationVersion(programVersion());
    WindowsLook look;
    setDesktopLook(&look);
    Application::prepare();

    MainWindow window;
    // Created hidden; shown after the first frame.
    const auto handle = reinterpret_cast<HWND>(window.winId());
    // winId() has made the native window by now; the placement, the mark and the host below all
    // need its handle.
    if (!IsWindow(handle)) {
        return 1;
    }
    // The frame's rectangle in the monitor's physical pixels, as Windows programs place it.
    win32::placeWindow(handle, win32::mainWindowRect);
    instance.markWindow(handle);
    const WindowsHost host(handle);
    Application app(&window);
    StartupMilestones milestones(window, app);
    const EarlyKeys earlyKeys(window, milestones);
    traceStartup(milestones);
    window.loadIconOn(&milestones, &StartupMilestones::firstScreenDrawn);
    window.showAfterFirstFrame();
    return QApplication::exec();
}

} // namespace sepal
