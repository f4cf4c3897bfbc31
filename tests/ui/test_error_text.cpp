/*
 * Pins the Indonesian text that userMessage gives for a failure, and checks that technicalDetail
 * hands back the exception's own what() unchanged. One test runs a table of throwing functions,
 * catches what each throws and compares the text, then measures whether it fits the space it is
 * shown in. The other provokes real failures through the file operations, so that the table's
 * hand-made errors are matched by ones from the disk. Both compare with the same text constants,
 * so a change of wording has to be made here as well as in the code that produces it.
 */
#include "temp_vault_dir.h"

#include "core/crypto.h"
#include "core/file_ops.h"
#include "core/vault_controller.h"
#include "core/vault_lock.h"
#include "ui/controls/error_text.h"
#include "ui/controls/themed_label.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <functional>
#include <system_error>
#include <utility>

using namespace sepal;

namespace {

// Texts that several rows or both tests expect stand here once; a text that belongs to a single
// case is written out in its row.
const QString damaged =
    QStringLiteral("File vault rusak. Periksa vault.tesk di folder data sepal.");
const QString noPermission = QStringLiteral(
    "sepal tidak punya izin menulis di folder datanya. Periksa izin folder itu, lalu coba lagi.");
const QString blocked =
    QStringLiteral("Ada file yang menghalangi folder data sepal. Pindahkan file itu, lalu coba "
                   "lagi.");
const QString diskFull = QStringLiteral("Disk penuh. Kosongkan sebagian ruang, lalu coba lagi.");
// The fallback, expected both for a system error with no text of its own and for an exception that
// carries no error code.
const QString unexpected = QStringLiteral("Terjadi kesalahan yang tidak terduga. Coba lagi.");

// The generic category takes errno values on every platform, so rows built with it mean the same
// on Windows as elsewhere.
std::error_code codeOf(int code) {
    return {code, std::generic_category()};
}

// The what() text joins "Could not write x" with the system's description of the code. That
// wording varies by platform, so the expected message can depend only on the code.
std::system_error systemError(int code) {
    return std::system_error(codeOf(code), "Could not write x");
}

// A cause in the system's own numbers, as the file system library reports it; on Windows those
// are Win32 codes (ERROR_ACCESS_DENIED, ERROR_DISK_FULL), which are no errno values.
std::system_error nativeError(int windowsCode, int posixCode) {
#ifdef Q_OS_WIN
    // Only one of the two numbers is used on each platform; the macro keeps the compiler from
    // warning about the other.
    Q_UNUSED(posixCode);
    return std::system_error(std::error_code(windowsCode, std::system_category()),
                             "Could not write x");
#else
    Q_UNUSED(windowsCode);
    // The same errno value as in systemError but under another category, and error codes of
    // different categories never compare equal. The code has to be matched by its meaning, for
    // instance against std::errc, to get the same message for both.
    return std::system_error(std::error_code(posixCode, std::system_category()),
                             "Could not write x");
#endif
}

} // namespace

class TestErrorText : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before userMessages and then runs that once per row. Values must follow
    // the order of the columns and have exactly their types, which is why each lambda is wrapped
    // in std::function before it is streamed in.
    void userMessages_data() {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("message");
        QTest::newRow("vault file not JSON")
            << std::function<void()>([] { throw FormatError("Vault file is not valid JSON"); })
            << damaged;
        QTest::newRow("not a sepal vault")
            << std::function<void()>([] { throw FormatError("Not a sepal vault"); }) << damaged;
        // The backup is named only where it is.
        QTest::newRow("damaged vault with its backup")
            << std::function<void()>(
                   [] { throw DamagedVaultError(FormatError("Not a sepal vault"), true); })
            << QStringLiteral("File vault rusak. Ganti dengan cadangannya, vault.tesk.bak di "
                              "folder data sepal.");
        // Same inner error as the row above; only the flag differs. Offering a backup that does
        // not exist would send the user looking for nothing, so this text points to the user's own
        // copy instead.
        QTest::newRow("damaged vault without a backup")
            << std::function<void()>(
                   [] { throw DamagedVaultError(FormatError("Not a sepal vault"), false); })
            << QStringLiteral("File vault rusak dan tidak ada cadangannya. Pulihkan vault.tesk "
                              "dari salinanmu sendiri.");
        QTest::newRow("a folder in the vault file's place")
            << std::function<void()>([] { throw systemError(EISDIR); })
            << QStringLiteral("Ada folder di tempat file vault di folder data sepal. Pindahkan "
                              "folder itu, lalu coba lagi.");
        QTest::newRow("link loop")
            << std::function<void()>([] { throw systemError(ELOOP); })
            << QStringLiteral("Ada tautan yang berputar di folder data sepal. Hapus tautan itu, "
                              "lalu coba lagi.");
        QTest::newRow("not supported by the disk")
            << std::function<void()>([] { throw systemError(ENOSYS); })
            << QStringLiteral("Disk folder data sepal tidak mendukung langkah ini. Pindahkan "
                              "folder data ke disk lain, lalu coba lagi.");
        // The exception's type counts as well as its code: in a VaultLockError, EMLINK means that
        // vault.lock is not a regular file.
        QTest::newRow("lock file of another kind")
            << std::function<void()>(
                   [] { throw VaultLockError(codeOf(EMLINK), "Could not lock the vault"); })
            << QStringLiteral("vault.lock di folder data sepal bukan file biasa. Pindahkan file "
                              "itu, lalu coba lagi.");
        QTest::newRow("lock on a read-only disk")
            << std::function<void()>(
                   [] { throw VaultLockError(codeOf(EROFS), "Could not lock the vault"); })
            << QStringLiteral("Folder data sepal ada di disk yang hanya bisa dibaca. Izinkan "
                              "menulis di disk itu, lalu coba lagi.");
        QTest::newRow("change while read-only: read-only disk")
            << std::function<void()>([] { throw VaultReadOnlyError(codeOf(EROFS)); })
            << QStringLiteral("Vault hanya bisa dibaca: folder datanya ada di disk yang hanya "
                              "bisa dibaca.");
        QTest::newRow("change while read-only: no permission")
            << std::function<void()>([] { throw VaultReadOnlyError(codeOf(EACCES)); })
            << QStringLiteral("Vault hanya bisa dibaca: sepal tidak punya izin menulis di folder "
                              "datanya.");
        // ELOOP thrown as a plain system error gives the link loop text above; inside a
        // VaultReadOnlyError it must speak of vault.lock. The specific type therefore has to be
        // recognised before the bare code is looked at.
        QTest::newRow("change while read-only: lock file is a link")
            << std::function<void()>([] { throw VaultReadOnlyError(codeOf(ELOOP)); })
            << QStringLiteral("Vault hanya bisa dibaca: vault.lock di folder datanya bukan file "
                              "biasa; pindahkan file itu.");
        QTest::newRow("change while read-only: other cause")
            << std::function<void()>([] { throw VaultReadOnlyError(codeOf(ENOLCK)); })
            << QStringLiteral("Vault hanya bisa dibaca: file vault.lock di folder datanya tidak "
                              "bisa dibuat.");
        QTest::newRow("saved meanwhile by another window")
            << std::function<void()>([] { throw VaultChangedError(); })
            << QStringLiteral("Vault diubah di jendela sepal lain, jadi perubahan ini tidak "
                              "disimpan. Kunci, lalu buka lagi.");
        QTest::newRow("permission denied")
            << std::function<void()>([] { throw systemError(EACCES); }) << noPermission;
        QTest::newRow("operation not permitted")
            << std::function<void()>([] { throw systemError(EPERM); }) << noPermission;
        QTest::newRow("not a directory")
            << std::function<void()>([] { throw systemError(ENOTDIR); }) << blocked;
        QTest::newRow("file exists")
            << std::function<void()>([] { throw systemError(EEXIST); }) << blocked;
        QTest::newRow("no space") << std::function<void()>([] { throw systemError(ENOSPC); })
                                  << diskFull;
        // On Windows the number is 5, which read as errno would be EIO and give the input/output
        // text. The row passes only if the category is respected.
        QTest::newRow("permission denied, in the system's numbers")
            << std::function<void()>([] { throw nativeError(5, EACCES); }) << noPermission;
        QTest::newRow("no space, in the system's numbers")
            << std::function<void()>([] { throw nativeError(112, ENOSPC); }) << diskFull;
#ifdef EDQUOT
        // Not every platform defines EDQUOT, so the row exists only where the macro does.
        QTest::newRow("quota") << std::function<void()>([] { throw systemError(EDQUOT); })
                               << diskFull;
#endif
        QTest::newRow("read-only")
            << std::function<void()>([] { throw systemError(EROFS); })
            << QStringLiteral("Folder data sepal ada di disk yang hanya bisa dibaca. Izinkan "
                              "menulis di disk itu, lalu coba lagi.");
        QTest::newRow("input/output")
            << std::function<void()>([] { throw systemError(EIO); })
            << QStringLiteral("Disk gagal membaca atau menulis. Periksa disknya, lalu coba lagi.");
        QTest::newRow("open in another window")
            << std::function<void()>([] { throw VaultInUseError(); })
            << QStringLiteral("sepal sudah terbuka di jendela lain. Tutup jendela itu, lalu "
                              "coba lagi.");
        QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                       << QStringLiteral("Memori tidak cukup. Tutup program "
                                                         "lain, lalu coba lagi.");
        QTest::newRow("other system error")
            << std::function<void()>([] { throw systemError(ECONNRESET); }) << unexpected;
        // std::system_error derives from std::runtime_error, so this row also shows that a plain
        // runtime_error is not taken for one with a code.
        QTest::newRow("anything else")
            << std::function<void()>([] { throw std::runtime_error("Key derivation failed"); })
            << unexpected;
    }

    void userMessages() {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, message);
        try {
            // If nothing is thrown, QFAIL ends the row as failed. Catching by reference below
            // keeps the exception's real type, on which the message depends.
            fail();
            QFAIL("no failure");
        } catch (const std::exception &error) {
            QCOMPARE(userMessage(error), message);
            QCOMPARE(technicalDetail(error), QString::fromUtf8(error.what()));
            // Read on the lock screens' 340-pixel column: at most two lines there.
            const ThemedLabel line(message, &AppColors::textMuted, 12);
            // The height of 1000 leaves room for the text to wrap freely, so the result shows its
            // true height. With a line spacing of 15, two lines need at most 30 and pass, while
            // three need about 45 and fail.
            const QRect needed = line.fontMetrics().boundingRect(
                QRect(0, 0, 340, 1000), Qt::TextWordWrap | Qt::AlignHCenter, message);
            QVERIFY(needed.height() <= 2 * line.fontMetrics().lineSpacing());
        }
    }

    // The file operations keep the system's cause, so that the message can name it.
    void fileFailuresKeepTheirCause() {
        test::TempVaultDir dir;
        const QString file = dir.file(QStringLiteral("sepal"));
        // An ordinary file now occupies the name where a folder is wanted. It must really exist:
        // otherwise the operations would fail for another reason, or createPrivateDirectory would
        // succeed.
        QFile blocker(file);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString inside = file + QStringLiteral("/vault.tesk");
#ifdef Q_OS_WIN
        // Windows reports a path through a file as not found, and so there is nothing to remove.
        const QString throughTheFile =
            QStringLiteral("File vault tidak ditemukan. Tutup sepal, lalu buka lagi.");
#else
        const QString throughTheFile = blocked;
#endif
        // Each operation is paired with the text its failure must lead to. The lambdas capture the
        // paths by reference, which holds because they run before this function returns. The last
        // one asks for a folder at the blocker's own path, not beneath it, so it expects the same
        // text on every platform.
        const std::pair<std::function<void()>, QString> operations[] = {
            {[&] { files::read(inside); }, throughTheFile},
            {[&] { files::writeDurably(inside, "x"); }, throughTheFile},
#ifndef Q_OS_WIN
            {[&] { files::removeIfExists(inside); }, blocked},
#endif
            {[&] { files::createPrivateDirectory(file); }, blocked},
        };
        for (const auto &[operation, message] : operations) {
            try {
                operation();
                QFAIL("no failure");
            } catch (const std::exception &error) {
                // A failed comparison returns from the whole test, so the operations after it are
                // not tried in that run.
                QCOMPARE(userMessage(error), message);
            }
        }
    }
};

// ThemedLabel is used in the tests, so an application object must exist before they run; this
// macro creates it. The moc output is included below because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestErrorText)
#include "test_error_text.moc"
