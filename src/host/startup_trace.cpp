#include "startup_trace.h"

#include "main.h"
#include "main_window.h"
#include "ui/shell/app_shell.h"

#include <QEvent>

#include <memory>

namespace sepal {

Q_LOGGING_CATEGORY(startupLog, "sepal.startup", QtWarningMsg)

namespace {

void report(const char *milestone) {
    qCInfo(startupLog, "%s", milestone);
}

// Reports the first screen right after the window's next update request has painted it.
class AfterUpdate : public QObject {
public:
    explicit AfterUpdate(QWidget &window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    report("first screen");
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void traceStartup(MainWindow &window, App &app) {
    if (!startupLog().isInfoEnabled())
        return;
    // A screen chosen before the first frame is drawn with it.
    auto frameShown = std::make_shared<bool>(false);
    auto screenChosen = std::make_shared<bool>(false);
    QObject::connect(&window, &MainWindow::firstFrameShown, &window, [frameShown, screenChosen] {
        *frameShown = true;
        report("first frame");
        if (*screenChosen)
            report("first screen");
    });
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(&app.controller(), &VaultController::changed, &app.shell(),
                         [&window, &app, connection, frameShown, screenChosen] {
                             if (app.shell().currentKey() == AppShell::keyFor(VaultStatus::loading))
                                 return;
                             QObject::disconnect(*connection);
                             *screenChosen = true;
                             // The new screen is marked for painting; the window's next update
                             // request draws it.
                             if (*frameShown)
                                 new AfterUpdate(window);
                         });
}

} // namespace sepal
