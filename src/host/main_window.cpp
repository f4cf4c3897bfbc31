#include "main_window.h"

#include "ui/controls/icons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QIcon>
#include <QImage>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

namespace sepal {

namespace {

const QEvent::Type firstFrameEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("sepal"));
    setMinimumSize(smallestSize);
    resize(1120, 720);
    // For a top-level window move() places the frame, title bar included; setGeometry() would
    // place the inner area there and push the title bar off the top of the screen.
    move(10, 10);
    connect(this, &MainWindow::firstFrameShown, this, &MainWindow::loadIcon);
}

void MainWindow::showAfterFirstFrame() {
    // Render once while still hidden, so the window never appears blank.
    ensurePolished();
    grab();
    emit firstFrameDrawn();
    show();
}

// The first frame does not show the icon, and the first screen should not wait for its image to
// be decoded: that happens on a pool thread.
void MainWindow::loadIcon() {
    ensureAssets();
    // The watcher ends with the window, and with it the hand-over of an image decoded too late.
    auto *decoding = new QFutureWatcher<QImage>(this);
    connect(decoding, &QFutureWatcher<QImage>::finished, this, [this, decoding] {
        setWindowIcon(QPixmap::fromImage(decoding->result()));
        decoding->deleteLater();
    });
    decoding->setFuture(QtConcurrent::run([] { return QImage(QStringLiteral(":/app_mark.png")); }));
}

bool MainWindow::event(QEvent *event) {
    // The platform window exists from the first show on; its first expose paints the frame.
    if (event->type() == QEvent::Show && !_watchingFirstExpose && windowHandle()) {
        _watchingFirstExpose = true;
        windowHandle()->installEventFilter(this);
    }
    if (event->type() == firstFrameEvent) {
        emit firstFrameShown();
        return true;
    }
    return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // Posted: the expose paints the frame after the filters have seen it.
        QCoreApplication::postEvent(this, new QEvent(firstFrameEvent), Qt::HighEventPriority);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sepal
