#include "vault_store.h"

#include "file_ops.h"
#include "json_document.h"
#include "utf8_text.h"
#include "wipe_later.h"
#include "worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
    return directory + u'/' + name;
}

QMap<QString, QString> touchIdFromJson(const QByteArray &bytes) {
    const std::string what = "Biometric key file";
    const rapidjson::Document document = parseJsonObject(bytes, what);
    QMap<QString, QString> blob;
    for (const auto &member : document.GetObject()) {
        const QString name = textFromUtf8({member.name.GetString(), member.name.GetStringLength()});
        if (!member.value.IsString())
            throw FormatError(what + ": \"" + name.toStdString() + "\" must be a string");
        // As for every other reader here, the first of duplicate names counts.
        if (!blob.contains(name))
            blob.insert(name,
                        textFromUtf8({member.value.GetString(), member.value.GetStringLength()}));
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
    QString vault;
    QString temporary;
    QString backup;
    QString backupTemporary;
};

// A linked vault file is saved where the link points, so the link stays a link.
SavePaths savePaths(const QString &directory) {
    const QString vault = files::followLinks(pathIn(directory, vaultName));
    const QString backup = vault + backupSuffix;
    return {vault, vault + temporarySuffix, backup, backup + temporarySuffix};
}

void confirmClaim(const VaultStore::Claim &claim, const QString &vault, const files::Disk &disk) {
    if (!claim.lock)
        return;
    switch (claim.lock->recheck(disk)) {
    case VaultLock::Check::held:
        return;
    case VaultLock::Check::heldElsewhere:
        throw VaultInUseError();
    case VaultLock::Check::retaken:
        if (files::identityOf(vault) != claim.known)
            throw VaultChangedError();
        return;
    }
}

QCoro::Task<SavePaths> prepareDirectory(const QString &directory, const VaultStore::Claim &claim,
                                        const files::Disk &disk) {
    return runOnWorker([directory, claim, disk] {
        confirmClaim(claim, pathIn(directory, vaultName), disk);
        files::createPrivateDirectory(directory, disk);
        return savePaths(directory);
    });
}

QCoro::Task<> writeTemporary(const SavePaths &paths, const VaultEnvelope &envelope,
                             const files::WriteCall &write) {
    return runOnWorker([temporary = paths.temporary, envelope, write] {
        files::writeDurably(
            temporary, [&envelope](const auto &put) { envelope.writeJson(put); }, write);
    });
}

// The backup, too, is replaced only by a rename, so a crash or a full disk never leaves half a
// backup. Its folder is flushed by the rename of the vault file that follows.
void replaceBackup(const SavePaths &paths, const QString &source, const files::Disk &disk) {
    // After a change of master password both names lead to one file; a rename between two names
    // of one file does nothing and would leave the temporary name behind.
    if (files::sameFile(source, paths.backup))
        return;
    files::removeIfExists(paths.backupTemporary);
    files::linkOrCopy(source, paths.backupTemporary, disk);
    files::renameOver(paths.backupTemporary, paths.backup);
}

QCoro::Task<> backUpVault(const SavePaths &paths, const files::Disk &disk) {
    return runOnWorker([paths, disk] {
        if (QFileInfo::exists(paths.vault))
            replaceBackup(paths, paths.vault, disk);
    });
}

QCoro::Task<> backUpNewVault(const SavePaths &paths, const files::Disk &disk) {
    return runOnWorker([paths, disk] { replaceBackup(paths, paths.temporary, disk); });
}

QCoro::Task<std::optional<files::FileIdentity>> moveIntoPlace(const SavePaths &paths) {
    return runOnWorker([paths] {
        files::replace(paths.temporary, paths.vault);
        return files::identityOf(paths.vault);
    });
}

// After a change of master password the backup is already under the new one; the rename of the
// vault file is the one step that makes the change. If it fails, the backup goes back under the
// old password, so the failure the caller hears of has changed nothing.
QCoro::Task<std::optional<files::FileIdentity>>
moveIntoPlaceOrRestoreBackup(const SavePaths &paths, const files::Disk &disk) {
    return runOnWorker([paths, disk] {
        try {
            files::renameOver(paths.temporary, paths.vault);
        } catch (const std::exception &) {
            try {
                replaceBackup(paths, paths.vault, disk);
                files::syncFolderOf(paths.backup);
            } catch (const std::exception &) {
                // The vault file still opens with the old password; that is what counts.
            }
            throw;
        }
        try {
            files::syncFolderOf(paths.vault);
        } catch (const std::exception &) {
            // The new file is in place and every later read sees it: the change has happened and
            // is not reported as failed.
        }
        return files::identityOf(paths.vault);
    });
}

void reach(const VaultStore::FaultHook &hook, VaultStore::WriteStep step) {
    if (hook)
        hook(step);
}

} // namespace

VaultStore::VaultStore(std::function<QString()> baseDirectory)
    : _baseDirectory(std::move(baseDirectory)) {}

QString VaultStore::defaultDirectory() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The base-directory rules say a relative XDG_DATA_HOME is to be ignored; the toolkit would
    // put the vault below the working directory instead.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty() && QDir::isRelativePath(dataHome)) {
        QString path = QDir::homePath() + QStringLiteral("/.local/share");
        for (const QString &part :
             {QCoreApplication::organizationName(), QCoreApplication::applicationName()})
            if (!part.isEmpty())
                path += u'/' + part;
        return path;
    }
#endif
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

QCoro::Task<VaultStore::TrackedRead> VaultStore::readTracked() const {
    return runOnWorker([path = vaultPath()] {
        // Taken before the read: a change in between makes the version look older, never newer.
        std::optional<files::FileIdentity> identity = files::identityOf(path);
        return TrackedRead{VaultEnvelope::fromJsonBytes(files::read(path)), identity};
    });
}

QCoro::Task<VaultStore::Start> VaultStore::readStart() const {
    return runOnWorker([path = vaultPath()] {
        // Far more than the members before the cipher text take.
        constexpr qint64 startBytes = 4096;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Start{};
        return Start{VaultEnvelope::kdfFromStart(file.read(startBytes)), file.size()};
    });
}

QCoro::Task<bool> VaultStore::backupExists() const {
    return runOnWorker(
        [directory = directory()] { return QFileInfo(savePaths(directory).backup).isFile(); });
}

QCoro::Task<std::optional<files::FileIdentity>> VaultStore::write(VaultEnvelope envelope,
                                                                  bool rekeyed, Claim claim) const {
    const FaultHook hook = _faultHook;
    const files::Disk disk = _disk;

    const SavePaths paths = co_await prepareDirectory(directory(), claim, disk);
    reach(hook, WriteStep::directoryReady);
    co_await writeTemporary(paths, envelope, disk.write);
    // Freeing a large vault's sealed text takes milliseconds that the screen should not wait for.
    releaseLater(std::move(envelope));
    reach(hook, WriteStep::tempWritten);
    // After a change of master password no copy under the old one may stay behind, so the backup
    // then holds the new file; it is written first, so the vault file changes last.
    if (rekeyed)
        co_await backUpNewVault(paths, disk);
    else
        co_await backUpVault(paths, disk);
    reach(hook, WriteStep::backupCopied);
    std::optional<files::FileIdentity> identity;
    if (rekeyed)
        identity = co_await moveIntoPlaceOrRestoreBackup(paths, disk);
    else
        identity = co_await moveIntoPlace(paths);
    reach(hook, WriteStep::renamed);
    reach(hook, WriteStep::done);
    co_return identity;
}

QCoro::Task<std::shared_ptr<VaultLock>> VaultStore::claim() const {
    return runOnWorker([directory = directory(), disk = _disk] {
        try {
            files::createPrivateDirectory(directory, disk);
        } catch (const std::system_error &error) {
            // A folder that cannot be made private cannot hold a lock either.
            throw VaultLockError(error.code(), error.what());
        }
        return VaultLock::tryAcquire(directory, disk);
    });
}

QCoro::Task<QStringList> VaultStore::setAsideLoneFiles(QDateTime now) const {
    return runOnWorker([directory = directory(), now = std::move(now)] {
        const SavePaths paths = savePaths(directory);
        QStringList moved;
        if (QFileInfo::exists(paths.vault))
            return moved;
        const QString time = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (const QString &lone : {paths.backup, paths.temporary}) {
            if (!QFileInfo::exists(lone))
                continue;
            const QString stem = lone + u'-' + time;
            QString aside = stem;
            for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
                aside = stem + u'-' + QString::number(n);
            files::replace(lone, aside);
            moved.append(aside);
        }
        return moved;
    });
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
    return runOnWorker(
        [path = pathIn(directory(), touchIdName), blob = std::move(blob), write = _disk.write] {
            files::writeDurably(path + temporarySuffix, touchIdToJson(blob), write);
            files::replace(path + temporarySuffix, path);
        });
}

QCoro::Task<> VaultStore::deleteTouchId() const {
    return runOnWorker([path = pathIn(directory(), touchIdName)] { files::removeIfExists(path); });
}

} // namespace sepal
