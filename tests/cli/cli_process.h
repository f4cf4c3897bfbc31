#pragma once

#include "temp_vault_dir.h"

#include "core/vault_controller.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace sepal::test {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built sepal-cli on a data directory of the test's own. Its environment points the
// per-user directories into the test's home as well, so no run can reach the user's vault.
class Cli {
public:
    explicit Cli(QString dataDir) : _dataDir(std::move(dataDir)) {}

    // With --data-dir first; `input` is standard input, closed after it.
    CliResult run(const QStringList &arguments, const QByteArray &input = {}) const {
        return runRaw(QStringList{QStringLiteral("--data-dir"), _dataDir} + arguments, input);
    }

    CliResult runRaw(const QStringList &arguments, const QByteArray &input = {}) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           _home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), _home.path());
        // No display unless the test brings its own X server.
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (_display.isEmpty())
            environment.remove(QStringLiteral("DISPLAY"));
        else
            environment.insert(QStringLiteral("DISPLAY"), _display);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(SEPAL_CLI), arguments);
        process.waitForStarted();
        process.write(input);
        process.closeWriteChannel();
        // A child that never ends fails: QProcess would report a normal exit with code 0.
        process.waitForFinished(60000);
        const bool ended = process.state() == QProcess::NotRunning;
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QString home() const { return _home.path(); }
    void setDisplay(const QString &display) { _display = display; }

private:
    QString _dataDir;
    QString _display;
    QTemporaryDir _home;
};

// Standard input that answers --password-stdin: one line per secret.
inline QByteArray lines(const QStringList &secrets) {
    QByteArray bytes;
    for (const QString &secret : secrets)
        bytes += secret.toUtf8() + '\n';
    return bytes;
}

inline QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The controller the window uses, on `directory`, with small Argon2 parameters for new keys.
inline std::unique_ptr<VaultController> windowController(const QString &directory) {
    VaultControllerOptions options;
    options.store = VaultStore([directory] { return directory; });
    options.kdfFactory = [] {
        KdfParams params = KdfParams::generate();
        params.memoryKiB = 8;
        params.iterations = 1;
        return params;
    };
    options.clearClipboard = {};
    return std::make_unique<VaultController>(std::move(options));
}

} // namespace sepal::test
