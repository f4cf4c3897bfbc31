#pragma once

#include <QSize>
#include <QWidget>

namespace sepal {

// The program's one top-level window: 1120 x 720 logical pixels (less on a small screen) with its
// frame at (10, 10),
// titled "sepal", its first frame painted as soon as it is shown.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Below this the home screen's three panes would be cut.
    static constexpr QSize smallestSize{960, 560};
    static constexpr QSize preferredSize{1120, 720};

    // The first inner size on a screen whose free area is `available` (logical pixels): 1120 x
    // 720 where that fits with the frame at (10, 10), else as much as fits, title bar included.
    static QSize firstSize(const QSize &available);

    explicit MainWindow(QWidget *parent = nullptr);

    // Shows the window; it paints its first frame when it is first exposed.
    void showAfterFirstFrame();

    // The window icon is no part of the first frame: it follows the first frame unless tied here
    // to a later moment of start-up, such as the first screen drawn.
    template <typename Sender, typename Signal>
    void loadIconOn(const Sender *sender, Signal signal) {
        disconnect(_iconLoad);
        _iconLoad = connect(sender, signal, this, &MainWindow::loadIcon, Qt::SingleShotConnection);
    }

signals:
    // The shown window's first frame is on the screen. Told ahead of events already waiting, so
    // that what follows the first frame cannot hold up word of it.
    void firstFrameShown();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadIcon();

    bool _watchingFirstExpose = false;
    QMetaObject::Connection _iconLoad;
};

} // namespace sepal
