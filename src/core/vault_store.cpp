#include "vault_store.h"

#include "file_ops.h"
#include "json_document.h"
#include "worker.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace sepal {

namespace {

const QString vaultName = QStringLiteral("vault.tesk");
const QString touchIdName = QStringLiteral("touchid.tesk");
const QString temporarySuffix = QStringLiteral(".tmp");
const QString backupSuffix = QStringLiteral(".bak");

QString pathIn(const QString &directory, const QString &name) {
    return directory + '/' + name;
}

QMap<QString, QString> touchIdFromJson(const QByteArray &bytes) {
    const std::string what = "Biometric key file";
    const rapidjson::Document document = parseJsonObject(bytes, what);
    QMap<QString, QString> blob;
    for (const auto &member : document.GetObject()) {
        const QString name =
            QString::fromUtf8(member.name.GetString(), qsizetype(member.name.GetStringLength()));
        if (!member.value.IsString())
            throw FormatError(what + ": \"" + name.toStdString() + "\" must be a string");
        // As for every other reader here, the first of duplicate names counts.
        if (!blob.contains(name))
            blob.insert(name, QString::fromUtf8(member.value.GetString(),
                                                qsizetype(member.value.GetStringLength())));
    }
    return blob;
}

QByteArray touchIdToJson(const QMap<QString, QString> &blob) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (auto it = blob.cbegin(); it != blob.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        const QByteArray value = it.value().toUtf8();
        writer.Key(name.constData(), rapidjson::SizeType(name.size()));
        writer.String(value.constData(), rapidjson::SizeType(value.size()));
    }
    writer.EndObject();
    return toByteArray(buffer);
}

// The steps of a save, each a task of its own: g++ 12 destroys the captures of a lambda written
// inside a co_await expression twice.
struct SavePaths {
    QString directory;
    QString vault;
    QString temporary;
    QString backup;
};

SavePaths savePaths(const QString &directory) {
    const QString vault = pathIn(directory, vaultName);
    return {directory, vault, vault + temporarySuffix, vault + backupSuffix};
}

QCoro::Task<> prepareDirectory(const SavePaths &paths) {
    return runOnWorker([directory = paths.directory] { files::createPrivateDirectory(directory); });
}

QCoro::Task<> writeTemporary(const SavePaths &paths, const VaultEnvelope &envelope) {
    return runOnWorker([temporary = paths.temporary, envelope] {
        files::writeDurably(temporary, envelope.toJsonBytes());
    });
}

QCoro::Task<> backUpVault(const SavePaths &paths) {
    return runOnWorker([paths] {
        if (QFileInfo::exists(paths.vault))
            files::copyDurably(paths.vault, paths.backup);
    });
}

QCoro::Task<> moveIntoPlace(const SavePaths &paths) {
    return runOnWorker([paths] { files::replace(paths.temporary, paths.vault); });
}

QCoro::Task<> copyToBackup(const SavePaths &paths) {
    return runOnWorker([paths] { files::copyDurably(paths.vault, paths.backup); });
}

void reach(const VaultStore::FaultHook &hook, VaultStore::WriteStep step) {
    if (hook)
        hook(step);
}

} // namespace

VaultStore::VaultStore(std::function<QString()> baseDirectory)
    : _baseDirectory(std::move(baseDirectory)) {}

QString VaultStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString VaultStore::vaultPath() const {
    return pathIn(directory(), vaultName);
}

// Every operation takes what it needs from the store before its first wait; file work runs on a
// pool thread.

QCoro::Task<bool> VaultStore::exists() const {
    return runOnWorker([path = vaultPath()] { return QFileInfo::exists(path); });
}

QCoro::Task<VaultEnvelope> VaultStore::read() const {
    return runOnWorker(
        [path = vaultPath()] { return VaultEnvelope::fromJsonBytes(files::read(path)); });
}

QCoro::Task<> VaultStore::write(VaultEnvelope envelope, bool rekeyed) const {
    const SavePaths paths = savePaths(directory());
    const FaultHook hook = _faultHook;

    co_await prepareDirectory(paths);
    reach(hook, WriteStep::directoryReady);
    co_await writeTemporary(paths, envelope);
    reach(hook, WriteStep::tempWritten);
    // After a change of master password no copy under the old one may stay behind, so the backup
    // is then taken from the new file instead.
    if (!rekeyed)
        co_await backUpVault(paths);
    reach(hook, WriteStep::backupCopied);
    co_await moveIntoPlace(paths);
    reach(hook, WriteStep::renamed);
    if (rekeyed)
        co_await copyToBackup(paths);
    reach(hook, WriteStep::done);
}

QCoro::Task<std::optional<QMap<QString, QString>>> VaultStore::readTouchId() const {
    return runOnWorker([path = pathIn(directory(), touchIdName)] {
        std::optional<QMap<QString, QString>> blob;
        if (QFileInfo::exists(path))
            blob = touchIdFromJson(files::read(path));
        return blob;
    });
}

QCoro::Task<> VaultStore::writeTouchId(QMap<QString, QString> blob) const {
    // The folder exists once the vault does; it is deliberately not created here.
    return runOnWorker([path = pathIn(directory(), touchIdName), blob = std::move(blob)] {
        files::writeDurably(path + temporarySuffix, touchIdToJson(blob));
        files::replace(path + temporarySuffix, path);
    });
}

QCoro::Task<> VaultStore::deleteTouchId() const {
    return runOnWorker([path = pathIn(directory(), touchIdName)] { files::removeIfExists(path); });
}

} // namespace sepal
