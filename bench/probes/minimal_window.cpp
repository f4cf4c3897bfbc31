// The start-up baseline: the smallest Qt Widgets program that shows a window of sepal's size,
// empty or, with "--label", with one line of text, as every screen of sepal has. It says "first
// frame" on standard error once that window's first frame is drawn, as sepal does on its start-up
// logging category, and then waits to be ended.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWidget &window) : _window(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == &_window && event->type() == QEvent::Show) {
            _window.removeEventFilter(this);
            _window.windowHandle()->installEventFilter(this);
        } else if (event->type() == QEvent::Expose) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [] { std::fputs("first frame\n", stderr); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget &_window;
};

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(1120, 720);
    window.move(10, 10);
    if (QApplication::arguments().contains(QStringLiteral("--label")))
        (new QLabel(QStringLiteral("sepal"), &window))->move(40, 40);
    FirstFrame frame(window);
    window.show();
    return QApplication::exec();
}
