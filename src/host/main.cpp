#include "main.h"
#include "linux/linux_host.h"
#include "main_window.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lumewright"));
    QApplication::setApplicationName(QStringLiteral("sepal"));

    sepal::MainWindow window;
    const auto systemHost = sepal::LinuxHost::create();
    sepal::App app(&window);
    window.showAfterFirstFrame();
    return QApplication::exec();
}
