#include "ui/controls/error_text.h"

#include "core/crypto.h"
#include "core/vault_lock.h"

#include <cerrno>
#include <new>
#include <optional>
#include <system_error>

namespace sepal {

namespace {

std::optional<QString> forSystemError(const std::error_code &code) {
    if (code.category() != std::generic_category() && code.category() != std::system_category())
        return std::nullopt;
    switch (code.value()) {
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
    default:
        return std::nullopt;
    }
}

} // namespace

QString userMessage(const std::exception &error) {
    if (dynamic_cast<const FormatError *>(&error))
        return QStringLiteral("File vault rusak. Simpanan sebelumnya ada di vault.tesk.bak di "
                              "folder data sepal.");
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
    return QString::fromUtf8(error.what());
}

} // namespace sepal
