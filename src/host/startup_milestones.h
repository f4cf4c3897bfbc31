#pragma once

#include <QObject>

namespace sepal {

class Application;
class MainWindow;

// The moments of start-up, in order: the window's first frame is on the screen; the first
// screen after the loading page (setup or unlock) is shown; that screen is drawn. A screen
// chosen before the first frame is drawn with it. What start-up puts off waits for these.
class StartupMilestones : public QObject {
    Q_OBJECT
public:
    StartupMilestones(MainWindow &window, Application &app);

signals:
    void firstFrame();
    // The screen is in place and has taken the focus; it is drawn with the window's next frame.
    void firstScreenShown();
    void firstScreenDrawn();

private:
    void onFrame();
    void onScreen();

    MainWindow &_window;
    Application &_app;
    bool _frameShown = false;
    bool _screenShown = false;
};

} // namespace sepal
