#include "main_window.h"

#include "ui/controls/icons.h"

#include <QEvent>
#include <QIcon>
#include <QWindow>

namespace sepal {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("sepal"));
    setMinimumSize(smallestSize);
    resize(1120, 720);
    // For a top-level window move() places the frame, title bar included; setGeometry() would
    // place the inner area there and push the title bar off the top of the screen.
    move(10, 10);
    // Decoding the icon's image (and finding the image plug-ins for it) would hold up the first
    // frame, which does not show it.
    connect(this, &MainWindow::firstFrameShown, this, [this] {
        ensureAssets();
        setWindowIcon(QIcon(QStringLiteral(":/app_mark.png")));
    });
}

void MainWindow::showAfterFirstFrame() {
    // Render once while still hidden, so the window never appears blank.
    ensurePolished();
    grab();
    emit firstFrameDrawn();
    show();
}

bool MainWindow::event(QEvent *event) {
    // The platform window exists from the first show on; its first expose paints the frame.
    if (event->type() == QEvent::Show && !_watchingFirstExpose && windowHandle()) {
        _watchingFirstExpose = true;
        windowHandle()->installEventFilter(this);
    }
    return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // Queued: the expose paints the frame after the filters have seen it.
        QMetaObject::invokeMethod(this, &MainWindow::firstFrameShown, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sepal
