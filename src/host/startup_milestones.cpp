#include "startup_milestones.h"

#include "app/application.h"
#include "main_window.h"
#include "ui/shell/app_shell.h"

#include <QCoreApplication>
#include <QEvent>

#include <functional>

namespace sepal {

namespace {

const QEvent::Type tellEvent = QEvent::Type(QEvent::registerEventType());

// Runs an action from the event loop ahead of the events already waiting there.
class Urgent : public QObject {
public:
    Urgent(QObject *parent, std::function<void()> action)
        : QObject(parent), _action(std::move(action)) {
        QCoreApplication::postEvent(this, new QEvent(tellEvent), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent *event) override {
        if (event->type() != tellEvent)
            return QObject::event(event);
        const auto action = std::move(_action);
        deleteLater();
        action();
        return true;
    }

private:
    std::function<void()> _action;
};

// Calls `drawn` once the window's next update request has painted what is marked for painting.
class AfterNextUpdate : public QObject {
public:
    AfterNextUpdate(QWidget &window, QObject *owner, std::function<void()> drawn)
        : QObject(owner), _drawn(std::move(drawn)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            // The filter sees the request before the window paints.
            new Urgent(parent(), std::move(_drawn));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> _drawn;
};

} // namespace

StartupMilestones::StartupMilestones(MainWindow &window, Application &app)
    : _window(window), _app(app) {
    connect(&window, &MainWindow::firstFrameShown, this, &StartupMilestones::onFrame);
    connect(&app.controller(), &VaultController::changed, this, &StartupMilestones::onScreen);
}

void StartupMilestones::onFrame() {
    _frameShown = true;
    emit firstFrame();
    if (_screenShown)
        emit firstScreenDrawn();
}

void StartupMilestones::onScreen() {
    // The shell rebuilt first: it took the notification before this object existed.
    if (_screenShown || _app.shell().currentKey() == AppShell::keyFor(VaultStatus::loading))
        return;
    _screenShown = true;
    disconnect(&_app.controller(), nullptr, this, nullptr);
    emit firstScreenShown();
    if (_frameShown)
        new AfterNextUpdate(_window, this, [this] { emit firstScreenDrawn(); });
}

} // namespace sepal
