#include "main_window.h"

#include "ui/controls/app_mark.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace sepal {

namespace {

const QEvent::Type firstFrameEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

MainWindow::MainWindow(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("sepal"));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? firstSize(screen->availableSize()) : preferredSize;
    setMinimumSize(smallestSize.boundedTo(size));
    resize(size);
    // For a top-level window move() places the frame, title bar included; setGeometry() would
    // place the inner area there and push the title bar off the top of the screen.
    move(10, 10);
    // Queued: behind the work that was waiting when the frame was shown.
    _iconLoad = connect(this, &MainWindow::firstFrameShown, this, &MainWindow::loadIcon,
                        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

QSize MainWindow::firstSize(const QSize &available) {
    // The frame's place at (10, 10), the same margin on the far side, and room for a title bar.
    const QSize frame(2 * 10, 2 * 10 + 40);
    return preferredSize.boundedTo(available - frame);
}

void MainWindow::showAfterFirstFrame() {
    // Style and layout are settled before the window is shown; its first expose then paints the
    // first frame at once, in the same turn of the event loop. Drawing that frame ahead into a
    // buffer of its own, hidden, would cost a second full frame before the window appears.
    ensurePolished();
    show();
}

void MainWindow::loadIcon() {
    setWindowIcon(appMarkPixmap());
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
