#include "display_guard.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace sepal {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// A message handler is a plain function, so what it needs lives here, for the one guard that
// runs while the application object is made.
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> held;

void holdOrFail(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtFatalMsg) {
        std::fputs("sepal tidak bisa membuat jendela karena tidak ada layar yang bisa dihubungi; "
                   "jalankan sepal di dalam sesi desktop.\n",
                   stderr);
        std::fflush(stderr);
        std::_Exit(DisplayGuard::noDisplayExitCode);
    }
    held.append({type, QByteArray(context.category), text});
}

} // namespace

DisplayGuard::DisplayGuard() {
    previousHandler = qInstallMessageHandler(holdOrFail);
}

DisplayGuard::~DisplayGuard() {
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (previousHandler)
            previousHandler(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
    held.clear();
}

} // namespace sepal
