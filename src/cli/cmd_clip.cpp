/*
 * Copies one field of an entry to the clipboard, waits, and then clears the clipboard if it still
 * holds that value. The wait is a nested event loop inside the coroutine, which the timer or
 * Ctrl+C ends. Each platform turns the interruption into an event for that loop instead of letting
 * it end the process, so the clearing step after the wait runs either way.
 */
#include "commands.h"

#include "cli_error.h"
#include "entry_lookup.h"
#include "labels.h"
#include "secret_clipboard.h"
#include "terminal.h"
#include "vault_access.h"

#include "core/totp.h"
#include "core/wipe.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <csignal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sepal::cli {

namespace {

#ifdef Q_OS_WIN
// The countdown that Ctrl+C ends; the console calls its handler on a thread of its own.
QEventLoop *countdownLoop = nullptr;

// The call is queued so that quit() runs on the thread that owns the loop. TRUE reports the event
// as handled; otherwise the default handler would end the process before the clipboard is cleared.
BOOL WINAPI onConsoleBreak(DWORD) {
    QMetaObject::invokeMethod(countdownLoop, "quit", Qt::QueuedConnection);
    return TRUE;
}
#else
// Read end first, write end second. Global because a signal handler receives no pointer to the
// caller's data.
int interruptPipe[2] = {-1, -1};

// A signal handler may call only a few functions, write() among them, so it leaves the quitting to
// the notifier in countDown(). A failed write can be ignored when the pipe is full: the bytes in
// it already wake the loop.
extern "C" void onInterrupt(int) {
    const char byte = 1;
    (void)!::write(interruptPipe[1], &byte, 1);
}
#endif

// Waits `seconds`, showing the time left on a terminal, or until Ctrl+C.
void countDown(int seconds) {
    QEventLoop loop;
    ProgressLine progress;
    int left = seconds;
    const auto show = [&progress, &left] {
        progress.show(
            QStringLiteral("The clipboard clears in %1 s (Ctrl+C clears it now)").arg(left));
    };
    show();
    QTimer tick;
    // With 3 seconds the line shows 3 at once, then 2 and 1, and the third tick quits.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (--left <= 0)
            loop.quit();
        else
            show();
    });
    tick.start(1000);
#ifdef Q_OS_WIN
    // Set before the handler is installed and reset after its removal, because the handler uses
    // the pointer without a test.
    countdownLoop = &loop;
    ::SetConsoleCtrlHandler(onConsoleBreak, TRUE);
    loop.exec();
    ::SetConsoleCtrlHandler(onConsoleBreak, FALSE);
    countdownLoop = nullptr;
#else
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw failure(QStringLiteral("cannot watch for Ctrl+C"));
    QSocketNotifier notifier(interruptPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    struct sigaction handler {};
    handler.sa_handler = onInterrupt;
    // The previous handlers are put back before the pipe is closed; in the other order a late
    // signal would write to a closed descriptor. SIGTERM is caught as well, so it too leads to the
    // clearing step.
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
    ::sigaction(SIGINT, &handler, &previousInterrupt);
    ::sigaction(SIGTERM, &handler, &previousTerminate);
    loop.exec();
    ::sigaction(SIGINT, &previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &previousTerminate, nullptr);
    ::close(interruptPipe[0]);
    ::close(interruptPipe[1]);
#endif
}

} // namespace

// The options and the display are tested before the vault is read, so a request that cannot
// succeed fails early.
QCoro::Task<> copyToClipboard(const Context &context) {
    context.arguments.check(
        {QStringLiteral("password-stdin"), QStringLiteral("field"), QStringLiteral("seconds")}, 1,
        1, QStringLiteral("NAME"));
    const QString field =
        context.arguments.value(QStringLiteral("field")).value_or(QStringLiteral("password"));
    if (field != QStringLiteral("password") && field != QStringLiteral("username") &&
        field != QStringLiteral("totp"))
        throw usageError(QStringLiteral("--field must be one of: password, username, totp"));
    const int seconds = context.arguments.number(QStringLiteral("seconds"), 30, 1, 3600);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw failure(QStringLiteral("no display to copy to: neither DISPLAY nor WAYLAND_DISPLAY "
                                     "reaches one (show --field %1 prints the value instead)")
                          .arg(field));

    const ReadVault vault = co_await readVault(context);
    const Entry &entry = findEntry(vault.entries(), context.arguments.operands().first());
    // For totp this is the current code, not the stored secret. A secret that gives no code falls
    // back to a default Code, which ends in the error below.
    QString value = field == QStringLiteral("password") ? entry.password
                    : field == QStringLiteral("username")
                        ? entry.username
                        : totp::codeAt(entry.totp, systemNow()).value_or(totp::Code()).digits;
    auto wipeValue = wipeOnExit(value);
    if (value.isEmpty())
        throw failure(
            QStringLiteral("\"%1\" has no %2")
                .arg(shown(entry.title), field == QStringLiteral("totp")
                                             ? QStringLiteral("readable two-factor secret")
                                             : field));
    SecretClipboard clipboard(QGuiApplication::clipboard());
    clipboard.copy(value);
    // Wiped here and not just at the end of the scope, so this copy does not stay in memory during
    // the countdown; the guard above covers the exits by exception.
    wipe(value);
    context.done(
        QStringLiteral("Copied the %1 of \"%2\"; the clipboard clears in %3 s.\n")
            .arg(field == QStringLiteral("totp") ? QStringLiteral("two-factor code") : field,
                 shown(entry.title))
            .arg(seconds));
    countDown(seconds);
    if (clipboard.clearIfUnchanged())
        context.done(QStringLiteral("Cleared the clipboard.\n"));
    else
        context.done(QStringLiteral("The clipboard holds something else now; left as it is.\n"));
}

} // namespace sepal::cli
