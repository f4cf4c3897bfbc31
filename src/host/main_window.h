#pragma once

#include <QSize>
#include <QWidget>

namespace sepal {

// The program's one top-level window: 1120 x 720 logical pixels with its frame at (10, 10),
// titled "sepal", made visible only once its first frame has been drawn.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Below this the home screen's three panes would be cut.
    static constexpr QSize smallestSize{960, 560};

    explicit MainWindow(QWidget *parent = nullptr);

    // Shows the window after the first frame of its content has been rendered off screen.
    void showAfterFirstFrame();

signals:
    void firstFrameDrawn();
    // The shown window's first frame is on the screen. Told ahead of events already waiting, so
    // that what follows the first frame cannot hold up word of it.
    void firstFrameShown();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadIcon();

    bool _watchingFirstExpose = false;
};

} // namespace sepal
