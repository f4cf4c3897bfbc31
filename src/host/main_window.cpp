#include "main_window.h"

#include "ui/controls/icons.h"

#include <QIcon>

namespace sepal {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("sepal"));
    ensureAssets();
    setWindowIcon(QIcon(QStringLiteral(":/app_mark.png")));
    setGeometry(10, 10, 1120, 720);
}

void MainWindow::showAfterFirstFrame() {
    // Render once while still hidden, so the window never appears blank.
    ensurePolished();
    grab();
    emit firstFrameDrawn();
    show();
}

} // namespace sepal
