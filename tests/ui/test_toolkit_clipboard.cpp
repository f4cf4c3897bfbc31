/*
 * Checks ToolkitClipboard against Qt's own clipboard, first read directly and then as the plain
 * clipboard that ClipboardGuard falls back to. The clipboard is shared by the whole process, so
 * each test sets its content before reading it.
 */
#include "await_task.h"
#include "core/clipboard_guard.h"
#include "fake_system_host.h"
#include "ui/shell/toolkit_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using sepal::ClipboardGuard;
using sepal::ToolkitClipboard;
using sepal::test::awaitTask;

class TestToolkitClipboard : public QObject {
    Q_OBJECT
private slots:
    void aClipboardWithoutTextReadsAsNone() {
        auto *data = new QMimeData; // the clipboard takes it
        data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
        QGuiApplication::clipboard()->setMimeData(data);
        // Content without text must read as nullopt, whereas an empty text reads as an empty
        // string.
        QCOMPARE(ToolkitClipboard().text(), std::nullopt);
        QGuiApplication::clipboard()->setText(QString());
        QCOMPARE(ToolkitClipboard().text(), QString());
    }

    void theGuardFallsBackToIt() {
        sepal::test::FakeSystemHost host; // serves nothing
        ClipboardGuard::setPlainClipboard(std::make_shared<ToolkitClipboard>());
        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        QVERIFY(QGuiApplication::clipboard()->text() == QStringLiteral("hunter2"));
        awaitTask(ClipboardGuard::clearNow());
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());

        awaitTask(ClipboardGuard::copy(QStringLiteral("hunter2")));
        // Something else replaces the secret before the clearing. The guard must then leave the
        // clipboard alone, so "mine" survives.
        QGuiApplication::clipboard()->setText(QStringLiteral("mine"));
        awaitTask(ClipboardGuard::clearNow());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
    }
};

QTEST_MAIN(TestToolkitClipboard)
#include "test_toolkit_clipboard.moc"
