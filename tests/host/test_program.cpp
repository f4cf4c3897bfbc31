#include "core/app_info.h"
#include "temp_vault_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

#include <unistd.h>

namespace {

// The built program started as a user would, with a runtime and data directory of its own.
class Program {
public:
    explicit Program(const QString &home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _process.setProcessEnvironment(environment);
        _process.setProgram(QStringLiteral(SEPAL_PROGRAM));
    }
    ~Program() {
        _process.kill();
        _process.waitForFinished();
    }

    QProcess &process() { return _process; }

private:
    QProcess _process;
};

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void init() {
        _home = std::make_unique<sepal::test::TempVaultDir>();
        _socket =
            QDir(_home->path()).filePath(QStringLiteral(SEPAL_APP_ID "-%1.socket").arg(::getuid()));
    }

    void informationNeedsNoDisplay_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("whole");
        const QString version = QStringLiteral("sepal %1\n").arg(sepal::programVersion());
        QTest::newRow("--version") << QStringLiteral("--version") << version << true;
        QTest::newRow("-v") << QStringLiteral("-v") << version << true;
        QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("--version") << false;
        QTest::newRow("-h") << QStringLiteral("-h") << QStringLiteral("Penggunaan: sepal") << false;
    }

    void informationNeedsNoDisplay() {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QFETCH(bool, whole);
        Program sepal(_home->path());
        // A display that does not exist: the program fails if it tries to open a window.
        QProcessEnvironment environment = sepal.process().processEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99999"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        sepal.process().setProcessEnvironment(environment);
        sepal.process().setArguments({option});
        sepal.process().start();
        QVERIFY(sepal.process().waitForFinished(10000));
        QCOMPARE(sepal.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(sepal.process().exitCode(), 0);
        const QString output = QString::fromLocal8Bit(sepal.process().readAllStandardOutput());
        if (whole) {
            QCOMPARE(output, expected);
        } else {
            QVERIFY2(output.contains(expected), qPrintable(output));
        }
        QVERIFY(!QFile::exists(_socket));
    }

    void aSecondStartLeavesTheFirstRunning() {
        Program first(_home->path());
        first.process().start();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_socket), 20000);

        Program second(_home->path());
        second.process().start();
        QVERIFY(second.process().waitForFinished(20000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    void aCrashedRunDoesNotBlockTheNext() {
        {
            Program crashed(_home->path());
            crashed.process().start();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_socket), 20000);
        } // killed: the socket file stays behind
        QVERIFY(QFile::exists(_socket));

        Program next(_home->path());
        next.process().start();
        QVERIFY(next.process().waitForStarted());
        QVERIFY(!next.process().waitForFinished(2000));

        Program another(_home->path());
        another.process().start();
        QVERIFY(another.process().waitForFinished(20000));
        QCOMPARE(another.process().exitCode(), 0);
        QCOMPARE(next.process().state(), QProcess::Running);
    }

private:
    std::unique_ptr<sepal::test::TempVaultDir> _home;
    QString _socket;
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
