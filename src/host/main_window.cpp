#include "main_window.h"

#include <QTimer>

namespace sepal {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("sepal"));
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
