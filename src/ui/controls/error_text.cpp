/*
 * Turns exceptions and error codes into the Indonesian sentences users read. userMessage tests the
 * exception's type, from the application's own errors down to std::system_error; the first match
 * with a message decides, and what matches nothing gets a general sentence. Codes pass through
 * errnoOf first, so that the switches compare plain errno constants. The same code can be worded
 * in two ways: readOnlyReason says why an open vault is read-only, while forSystemError says what
 * to do after a failed operation.
 */
#include "ui/controls/error_text.h"

#include "core/crypto.h"
#include "core/vault_controller.h"
#include "core/vault_lock.h"

#include <cerrno>
#include <new>
#include <optional>
#include <system_error>

namespace sepal {

namespace {

// The errno value of a system's error. On Windows the system's own codes are Win32 ones, which
// the standard library maps onto errno values.
std::optional<int> errnoOf(const std::error_code &code) {
    // Codes of the generic category hold errno values already.
    if (code.category() == std::generic_category())
        return code.value();
    if (code.category() != std::system_category())
        return std::nullopt;
    // Win32 code 5, access denied, becomes EACCES this way, whereas a raw 5 would read as EIO.
    const std::error_condition condition = code.default_error_condition();
    // A code with no errno counterpart keeps its own category, and its number must not be compared
    // with errno constants.
    if (condition.category() != std::generic_category())
        return std::nullopt;
    return condition.value();
}

// The vault lock's file is there but is no plain file of its own.
bool isUnfitLockFile(const std::error_code &code) {
    // Without an errno value the file is not called unfit, and the callers go on to their other
    // wordings.
    const std::optional<int> value = errnoOf(code);
    if (!value)
        return false;
    switch (*value) {
    case EISDIR:
    case ELOOP:
    case EMLINK:
    case EINVAL:
        return true;
    default:
        return false;
    }
}

// Returns the part that readOnlyMessage puts after its prefix. The lock file itself is judged
// first, then the folder and its disk; an unlisted code, or one without an errno value, ends at
// the general reason on the last line.
QString readOnlyReason(const std::error_code &code) {
    if (isUnfitLockFile(code))
        return QStringLiteral("vault.lock di folder datanya bukan file biasa; pindahkan file itu.");
    if (const std::optional<int> value = errnoOf(code)) {
        switch (*value) {
        case EROFS:
            return QStringLiteral("folder datanya ada di disk yang hanya bisa dibaca.");
        case EACCES:
        case EPERM:
            return QStringLiteral("sepal tidak punya izin menulis di folder datanya.");
        case ENOSPC:
#ifdef EDQUOT
        // Not every platform defines EDQUOT; where it exists, a used-up quota reads like a full
        // disk.
        case EDQUOT:
#endif
            return QStringLiteral("disk folder datanya penuh.");
        default:
            break;
        }
    }
    return QStringLiteral("file vault.lock di folder datanya tidak bisa dibuat.");
}

// Empty for a code it has no advice for, so that userMessage can go on to its general sentence.
std::optional<QString> forSystemError(const std::error_code &code) {
    const std::optional<int> value = errnoOf(code);
    if (!value)
        return std::nullopt;
    switch (*value) {
    case EACCES:
    case EPERM:
        return QStringLiteral("sepal tidak punya izin menulis di folder datanya. Periksa izin "
                              "folder itu, lalu coba lagi.");
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral("Ada file yang menghalangi folder data sepal. Pindahkan file itu, "
                              "lalu coba lagi.");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("Disk penuh. Kosongkan sebagian ruang, lalu coba lagi.");
    case EROFS:
        return QStringLiteral(
            "Folder data sepal ada di disk yang hanya bisa dibaca. Izinkan menulis "
            "di disk itu, lalu coba lagi.");
    case ENOENT:
        return QStringLiteral("File vault tidak ditemukan. Tutup sepal, lalu buka lagi.");
    case EIO:
        return QStringLiteral("Disk gagal membaca atau menulis. Periksa disknya, lalu coba lagi.");
    case EISDIR:
        return QStringLiteral("Ada folder di tempat file vault di folder data sepal. Pindahkan "
                              "folder itu, lalu coba lagi.");
    case ELOOP:
        return QStringLiteral("Ada tautan yang berputar di folder data sepal. Hapus tautan itu, "
                              "lalu coba lagi.");
    case ENOSYS:
    case EOPNOTSUPP:
        return QStringLiteral("Disk folder data sepal tidak mendukung langkah ini. Pindahkan "
                              "folder data ke disk lain, lalu coba lagi.");
    default:
        return std::nullopt;
    }
}

} // namespace

QString readOnlyMessage(const std::error_code &reason) {
    return QStringLiteral("Vault hanya bisa dibaca: ") + readOnlyReason(reason);
}

QString userMessage(const std::exception &error) {
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so the checks
    // can simply follow one another.
    if (const auto *damaged = dynamic_cast<const DamagedVaultError *>(&error))
        return damaged->backupExists()
                   ? QStringLiteral("File vault rusak. Ganti dengan cadangannya, vault.tesk.bak "
                                    "di folder data sepal.")
                   : QStringLiteral("File vault rusak dan tidak ada cadangannya. Pulihkan "
                                    "vault.tesk dari salinanmu sendiri.");
    // Stays below the DamagedVaultError check, which gives the fuller advice about the backup: an
    // error matching both types would lose that advice if the order were swapped.
    if (dynamic_cast<const FormatError *>(&error))
        return QStringLiteral("File vault rusak. Periksa vault.tesk di folder data sepal.");
    if (const auto *readOnly = dynamic_cast<const VaultReadOnlyError *>(&error))
        return readOnlyMessage(readOnly->code());
    if (dynamic_cast<const VaultChangedError *>(&error))
        return QStringLiteral("Vault diubah di jendela sepal lain, jadi perubahan ini tidak "
                              "disimpan. Kunci, lalu buka lagi.");
    // Only a lock error whose code marks an unfit file stops here; others go on to the checks
    // below. This has to precede forSystemError, which words EISDIR and ELOOP differently, without
    // naming vault.lock.
    if (const auto *lock = dynamic_cast<const VaultLockError *>(&error);
        lock && isUnfitLockFile(lock->code()))
        return QStringLiteral("vault.lock di folder data sepal bukan file biasa. Pindahkan file "
                              "itu, lalu coba lagi.");
    if (dynamic_cast<const VaultInUseError *>(&error))
        return QStringLiteral("sepal sudah terbuka di jendela lain. Tutup jendela itu, lalu coba "
                              "lagi.");
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("Memori tidak cukup. Tutup program lain, lalu coba lagi.");
    if (const auto *system = dynamic_cast<const std::system_error *>(&error))
        if (const auto message = forSystemError(system->code()))
            return *message;
    return QStringLiteral("Terjadi kesalahan yang tidak terduga. Coba lagi.");
}

QString technicalDetail(const std::exception &error) {
    // The bytes are read as UTF-8; invalid ones become replacement characters rather than an
    // error.
    return QString::fromUtf8(error.what());
}

} // namespace sepal
