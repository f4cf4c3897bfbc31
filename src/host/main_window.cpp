#include "main_window.h"

#include "ui/controls/icons.h"

#include <QIcon>

namespace sepal {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("sepal"));
    ensureAssets();
    setWindowIcon(QIcon(QStringLiteral(":/app_mark.png")));
    setMinimumSize(smallestSize);
    resize(1120, 720);
    // For a top-level window move() places the frame, title bar included; setGeometry() would
    // place the inner area there and push the title bar off the top of the screen.
    move(10, 10);
}

void MainWindow::showAfterFirstFrame() {
    // Render once while still hidden, so the window never appears blank.
    ensurePolished();
    grab();
    emit firstFrameDrawn();
    show();
}

} // namespace sepal
