/*
 * Drives VaultStore against real files in a temporary folder and compares the resulting bytes,
 * permission bits and folder listings with expected values. init() gives each test function, and
 * each data row, a new folder and store. Store calls return tasks, which test::awaitTask runs to
 * their end, so results and exceptions reach the test directly. Envelopes built by generation()
 * differ in one character, which lets a test tell which save a file came from. The fault hook
 * stops a save at a chosen WriteStep to show what is on disk at that point.
 */
#include "await_task.h"
#include "core/vault_store.h"
#include "support/temp_vault_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace sepal;
using namespace Qt::StringLiterals;
using WriteStep = VaultStore::WriteStep;

// Needed so that a WriteStep can be a QTest data column and be fetched again in
// saveCutShortKeepsACompleteVault. The macro has to stand outside any namespace, hence the full
// name.
Q_DECLARE_METATYPE(sepal::VaultStore::WriteStep)

namespace {

// The exact bytes expected for fixture(): no white space, members in this order, binary fields in
// padded Base64. It must be kept in step with fixture(), since "c2VhbGVk" here is the Base64 form
// of "sealed" there, and tests replace parts of this text by searching for them.
const QByteArray fixtureJson =
    R"({"format":"tesk-vault","version":1,"kdf":{"algorithm":"argon2id","memoryKiB":65536,)"
    R"("iterations":3,"parallelism":1,"salt":"AAECAwQFBgcICQoLDA0ODw=="},)"
    R"("nonce":"bm9uY2UtYnl0ZXMh","cipherText":"c2VhbGVk","mac":"dGFnLW9mLTE2LWJ5dGVzIQ=="})";

VaultEnvelope fixture() {
    return {{65536, 3, 1, QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")},
            {"nonce-bytes!", "sealed", "tag-of-16-bytes!"}};
}

// Envelopes told apart by their cipher text.
VaultEnvelope generation(char id) {
    // Salt, nonce and mac stay those of fixture(), so generation('1') and generation('2') differ
    // in the last byte of "generation 1" and "generation 2" alone. No real encryption is involved.
    VaultEnvelope envelope = fixture();
    envelope.sealed.cipherText = QByteArray("generation ") + id;
    return envelope;
}

// A file that can't be opened gives nullopt, while an empty file gives an empty array. Comparing
// with nullopt therefore checks that a file is absent, not merely that it holds nothing.
std::optional<QByteArray> contents(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Returns void because QVERIFY and QCOMPARE by default leave the enclosing function with a plain
// return. After a failure here the calling test goes on, but is already marked as failed. The
// bytes are flushed when the QFile goes out of scope, so the store can read them once put()
// returns.
void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Permission bits of a file or folder, or -1 where the platform has none.
[[maybe_unused]] int modeOf(const QString &path) {
#ifdef Q_OS_UNIX
    struct stat info {};
    // A failed stat gives -2, which no permission value equals, so a missing file shows up as a
    // mismatch against 0600 or 0700.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -2;
    // The mask drops the file type and the set-ID bits, leaving a value to compare with an octal
    // constant such as 0600.
    return int(info.st_mode & 0777);
#else
    Q_UNUSED(path);
    return -1;
#endif
}

// Thrown by the fault hook to end a save midway. It has no std::exception base, so a test
// expecting CutShort can't be satisfied by a std::runtime_error from the store itself.
struct CutShort {};

// Windows names files with its own separators.
QStringList withSlashes(QStringList paths) {
    for (QString &path : paths)
        path = QDir::fromNativeSeparators(path);
    return paths;
}

} // namespace

// The test functions share _dir and _store, which init() replaces before each run. Tests that need
// a folder which is missing or has loose permissions build a local VaultStore with its own folder
// callback instead.
class TestVaultStore : public QObject {
    Q_OBJECT

    std::optional<test::TempVaultDir> _dir;
    // Declared after _dir so that it is destroyed first, while the folder object still exists.
    std::optional<VaultStore> _store;

    QString file(const QString &name) const { return _dir->file(name); }
    // Waits for the save to finish and lets its exception through, which the tests of failing
    // saves rely on.
    void write(const VaultEnvelope &envelope, bool rekeyed = false) {
        test::awaitTask(_store->write(envelope, rekeyed));
    }

private slots:
    // Runs before each data row too, so no row sees files left by the one before. The callback
    // holds its own copy of the path and stays valid when _dir is replaced on the next run, before
    // _store is.
    void init() {
        _dir.emplace();
        _store.emplace([dir = _dir->path()] { return dir; });
    }

    // Checks both directions against the same constant: writing gives these bytes, and reading
    // them back loses nothing that toJsonBytes() puts out.
    void envelopeIsCompactJsonInKeyOrder() {
        write(fixture());
        QCOMPARE(contents(file(u"vault.tesk"_s)), fixtureJson);
        QCOMPARE(test::awaitTask(_store->read()).toJsonBytes(), fixtureJson);
    }

    // The cipher text is encoded piece by piece as it is written; each piece must join the next
    // without padding or a lost byte.
    void largeCipherTextRoundTrips_data() {
        QTest::addColumn<qsizetype>("size");
        // Sizes around a multiple of three, where Base64 padding changes: 196608 is 3 x 65536 and
        // needs none, 196607 leaves two bytes over and ends in "=", 196609 leaves one and ends in
        // "==". 1048577 repeats the two-byte case at a larger size.
        for (const qsizetype size : {196607, 196608, 196609, 1048577})
            QTest::addRow("%lld bytes", qlonglong(size)) << size;
    }

    void largeCipherTextRoundTrips() {
        QFETCH(qsizetype, size);
        VaultEnvelope envelope = fixture();
        envelope.sealed.cipherText.resize(size);
        // The pattern repeats after 2048 bytes, not after a few, so a lost, doubled or shifted
        // byte where two pieces join changes the result. A constant fill would hide a shift.
        for (qsizetype i = 0; i < size; ++i)
            envelope.sealed.cipherText[i] = char((i * 7919) >> 3);
        write(envelope);
        QByteArray expected = fixtureJson;
        // toBase64() encodes the whole array in one go, so the expected text has padding at its
        // very end at most. Padding in the middle of the written file would make the comparison
        // fail.
        expected.replace("c2VhbGVk", envelope.sealed.cipherText.toBase64());
        QVERIFY(contents(file(u"vault.tesk"_s)) == expected);
        QVERIFY(test::awaitTask(_store->read()).sealed.cipherText == envelope.sealed.cipherText);
    }

    // A file marked version 2 is accepted, and the envelope read from it serialises as version 1
    // again: the number read is not carried along.
    void laterVersionsReadAlike() {
        QByteArray version2 = fixtureJson;
        version2.replace(R"("version":1)", R"("version":2)");
        put(file(u"vault.tesk"_s), version2);
        QCOMPARE(test::awaitTask(_store->read()).toJsonBytes(), fixtureJson);
    }

    // The cipher text is decoded over the start of the file's bytes: members on either side of it
    // must be read whole all the same.
    void membersInAnyOrderReadAlike_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray format = R"("format":"tesk-vault","version":1)";
        const QByteArray kdf = R"("kdf":{"algorithm":"argon2id","memoryKiB":65536,"iterations":3,)"
                               R"("parallelism":1,"salt":"AAECAwQFBgcICQoLDA0ODw=="})";
        const QByteArray nonce = R"("nonce":"bm9uY2UtYnl0ZXMh")";
        const QByteArray cipherText = R"("cipherText":"c2VhbGVk")";
        const QByteArray mac = R"("mac":"dGFnLW9mLTE2LWJ5dGVzIQ==")";
        // Joins the members into one object without white space. The rows differ in order alone,
        // so all of them must lead to the same envelope and to the fixture's own key order when it
        // is serialised.
        const auto object = [](const QList<QByteArray> &members) {
            return '{' + members.join(',') + '}';
        };
        QTest::newRow("cipher text first") << object({cipherText, mac, nonce, format, kdf});
        QTest::newRow("cipher text last") << object({format, mac, kdf, nonce, cipherText});
        QTest::newRow("between the others") << object({format, nonce, kdf, cipherText, mac});
    }
    void membersInAnyOrderReadAlike() {
        QFETCH(QByteArray, bytes);
        put(file(u"vault.tesk"_s), bytes);
        QCOMPARE(test::awaitTask(_store->read()).toJsonBytes(), fixtureJson);
    }

    // Each row has a file and the exact message it must produce. Several rows hold two or more
    // faults at once and so fix the order of the checks: format, then algorithm, then the numbers,
    // and cipher text before mac.
    void malformedFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Replaces text in a copy of the fixture. If the searched text no longer occurs there, the
        // copy stays valid and the row fails because read() accepts it, so a change to fixtureJson
        // has to be followed here.
        const auto changed = [](const char *from, const char *to) {
            return QByteArray(fixtureJson).replace(from, to);
        };
        QTest::newRow("other format")
            << changed(R"("tesk-vault")", R"("keepass")") << "Not a sepal vault";
        QTest::newRow("no format") << QByteArray(R"({"version":1})") << "Not a sepal vault";
        // The algorithm and the nonce are bad as well, yet the format is what must be reported: a
        // file of another kind is named as such, not described as a damaged vault.
        QTest::newRow("format before everything else")
            << QByteArray(R"({"format":1,"kdf":{"algorithm":"argon2i"},"nonce":"%%"})")
            << "Not a sepal vault";
        QTest::newRow("argon2i") << changed(R"("argon2id")", R"("argon2i")")
                                 << "Unsupported key derivation algorithm";
        QTest::newRow("algorithm before the numbers")
            << changed(R"("argon2id","memoryKiB":65536)", R"("scrypt","memoryKiB":65536.0)")
            << "Unsupported key derivation algorithm";
        QTest::newRow("not UTF-8")
            << changed("c2VhbGVk", "c2Vh\xff") << "Vault file is not valid UTF-8";
        // The bytes C0 AF are a two-byte form of "/", which UTF-8 allows in one byte only. The
        // next row's ED A0 80 would be U+D800, half of a surrogate pair, which UTF-8 excludes too.
        QTest::newRow("overlong UTF-8")
            << changed("c2VhbGVk", "\xc0\xaf") << "Vault file is not valid UTF-8";
        QTest::newRow("UTF-8 surrogate")
            << changed("c2VhbGVk", "\xed\xa0\x80") << "Vault file is not valid UTF-8";
        QTest::newRow("empty") << QByteArray() << "Vault file is not valid JSON";
        // The first 40 bytes end just after "kdf", before its colon, so the object is left open.
        QTest::newRow("cut short") << fixtureJson.left(40) << "Vault file is not valid JSON";
        // The length is given because a QByteArray made from a plain C string would stop at the
        // NUL and add nothing. The row makes sure that parsing doesn't end quietly at a NUL with
        // more text behind it.
        QTest::newRow("text after a NUL")
            << fixtureJson + QByteArray("\0{}", 3) << "Vault file is not valid JSON";
        // The mark is valid UTF-8, so this file passes that check and is turned down as JSON.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + fixtureJson << "Vault file is not valid JSON";
        QTest::newRow("array") << QByteArray("[1]") << "Vault file is not a JSON object";
        QTest::newRow("kdf not an object")
            << QByteArray(R"({"format":"tesk-vault","kdf":"argon2id"})")
            << "Vault file: \"kdf\" must be an object";
        // 65536.0 equals a whole number but is written as a double, and the reader must tell the
        // two apart instead of converting.
        QTest::newRow("memory as a double")
            << changed("65536", "65536.0") << "Vault file: \"memoryKiB\" must be an integer";
        QTest::newRow("passes as a string") << changed(R"("iterations":3)", R"("iterations":"3")")
                                            << "Vault file: \"iterations\" must be an integer";
        // A missing member gets the same message as one of the wrong type; there is no separate
        // wording for it.
        QTest::newRow("lanes missing") << changed(R"("parallelism":1,)", "")
                                       << "Vault file: \"parallelism\" must be an integer";
        // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit integer holds. It is
        // still an integer, so the range check has to catch it; cut to 32 bits it would become 0.
        QTest::newRow("memory beyond 32 bits")
            << changed("65536", "4294967296") << "Vault file: \"memoryKiB\" is out of range";
        QTest::newRow("salt not Base64") << changed("AAECAwQFBgcICQoLDA0ODw==", "AAEC*wQF")
                                         << "Vault file: \"salt\" is not valid Base64";
        QTest::newRow("salt without padding")
            << changed("AAECAwQFBgcICQoLDA0ODw==", "AAECAwQFBgcICQoLDA0ODw")
            << "Vault file: \"salt\" is not valid Base64";
        // The "=" stands in the middle of the text, where a lenient decoder might stop or skip it.
        // Strict decoding accepts padding at the end alone.
        QTest::newRow("nonce not Base64") << changed("bm9uY2UtYnl0ZXMh", "bm0yZ8I=mAca8BFNp")
                                          << "Vault file: \"nonce\" is not valid Base64";
        QTest::newRow("mac a number") << changed(R"("dGFnLW9mLTE2LWJ5dGVzIQ==")", "5")
                                      << "Vault file: \"mac\" must be a string";
        QTest::newRow("cipher text told before the mac")
            << changed(R"("c2VhbGVk","mac":"dGFnLW9mLTE2LWJ5dGVzIQ==")", R"("c2Vh*GVk","mac":5)")
            << "Vault file: \"cipherText\" is not valid Base64";
        QTest::newRow("mac after a good cipher text")
            << changed("dGFnLW9mLTE2LWJ5dGVzIQ==", "dGFn*W9m")
            << "Vault file: \"mac\" is not valid Base64";
    }

    // The type is checked as well as the text, as an exception other than FormatError isn't caught
    // here. The last comparison shows that a refused file is left byte for byte as it was.
    void malformedFilesAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        put(file(u"vault.tesk"_s), bytes);
        try {
            test::awaitTask(_store->read());
            QFAIL("read accepted a malformed file");
        } catch (const FormatError &error) {
            QCOMPARE(QString::fromStdString(error.what()), message);
        }
        QCOMPARE(contents(file(u"vault.tesk"_s)), bytes);
    }

    // exists() answers false for a missing vault without throwing, while read() throws.
    void missingVaultIsAnError() {
        QVERIFY(!test::awaitTask(_store->exists()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(_store->read()));
    }

    void firstWriteCreatesPrivateFolderAndNoBackup() {
        // The path is several levels deep, so the save has to create the parent folders too. The
        // permission check below covers the innermost one.
        const QString folder = _dir->file(u"data/Lumewright/sepal"_s);
        VaultStore store([folder] { return folder; });
        test::awaitTask(store.write(generation('1'), false));
        QVERIFY(test::awaitTask(store.exists()));
        QCOMPARE(contents(folder + u"/vault.tesk"_s), generation('1').toJsonBytes());
        QVERIFY(!QFile::exists(folder + u"/vault.tesk.bak"_s));
        QVERIFY(!QFile::exists(folder + u"/vault.tesk.tmp"_s));
#ifdef Q_OS_UNIX
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(folder + u"/vault.tesk"_s), 0600);
#endif
    }

    // An ordinary save moves the content one place back: after 1 and then 2, the vault holds 2 and
    // the backup 1. The mode set in between is 0604, so a backup that kept the mode of its source
    // would fail the check for 0600.
    void backupHoldsThePreviousFile() {
        write(generation('1'));
        // As a file copied in by hand may be; its backup is private all the same.
        QVERIFY(QFile::setPermissions(file(u"vault.tesk"_s),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        write(generation('2'));
        QCOMPARE(contents(file(u"vault.tesk"_s)), generation('2').toJsonBytes());
        QCOMPARE(contents(file(u"vault.tesk.bak"_s)), generation('1').toJsonBytes());
#ifdef Q_OS_UNIX
        QCOMPARE(modeOf(file(u"vault.tesk.bak"_s)), 0600);
#endif
    }

    // With rekeyed set, the backup takes the new content, so no copy under the old key stays
    // behind. The next ordinary save goes back to keeping the previous file: vault 3, backup 2.
    void rekeyedWriteBacksUpTheNewFile() {
        write(generation('1'));
        write(generation('2'), true);
        QCOMPARE(contents(file(u"vault.tesk"_s)), generation('2').toJsonBytes());
        QCOMPARE(contents(file(u"vault.tesk.bak"_s)), generation('2').toJsonBytes());
        write(generation('3'));
        QCOMPARE(contents(file(u"vault.tesk"_s)), generation('3').toJsonBytes());
        QCOMPARE(contents(file(u"vault.tesk.bak"_s)), generation('2').toJsonBytes());
        // entryList sorts by name, which puts "vault.tesk" before "vault.tesk.bak". The full
        // listing also shows that no temporary file is left.
        QCOMPARE(QDir(_dir->path()).entryList(QDir::Files),
                 QStringList({u"vault.tesk"_s, u"vault.tesk.bak"_s}));
    }

    // The leftover has mode 0604. As the temporary file is what gets renamed to the vault, writing
    // into it while keeping its mode would leave the vault readable by others.
    void leftoverTemporaryFileIsReplaced() {
        put(file(u"vault.tesk.tmp"_s), "half a file");
        QVERIFY(QFile::setPermissions(file(u"vault.tesk.tmp"_s),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        write(generation('1'));
        QCOMPARE(contents(file(u"vault.tesk"_s)), generation('1').toJsonBytes());
#ifdef Q_OS_UNIX
        QCOMPARE(modeOf(file(u"vault.tesk"_s)), 0600);
#endif
    }

    // The rows follow the order of a save: folder, temporary file, backup, rename, done. In each
    // of them the vault holds a whole generation, 1 before the rename and 2 from then on. A save
    // stopped before the rename leaves its temporary file in place.
    void saveCutShortKeepsACompleteVault_data() {
        QTest::addColumn<WriteStep>("step");
        QTest::addColumn<bool>("rekeyed");
        // Which generation each file holds afterwards; '-' for no file.
        QTest::addColumn<char>("vault");
        QTest::addColumn<char>("backup");
        QTest::addColumn<char>("temporary");
        // Before the save: vault 1, backup 0; the save writes 2.
        QTest::newRow("folder ready") << WriteStep::directoryReady << false << '1' << '0' << '-';
        QTest::newRow("temporary written") << WriteStep::tempWritten << false << '1' << '0' << '2';
        QTest::newRow("backup copied") << WriteStep::backupCopied << false << '1' << '1' << '2';
        // Stopped here, the temporary name is already gone, since the rename turned that file into
        // the vault.
        QTest::newRow("renamed") << WriteStep::renamed << false << '2' << '1' << '-';
        QTest::newRow("done") << WriteStep::done << false << '2' << '1' << '-';
        QTest::newRow("rekeyed, temporary written")
            << WriteStep::tempWritten << true << '1' << '0' << '2';
        // The new backup comes first: until the rename the old password still opens the vault.
        QTest::newRow("rekeyed, backup step")
            << WriteStep::backupCopied << true << '1' << '2' << '2';
        QTest::newRow("rekeyed, renamed") << WriteStep::renamed << true << '2' << '2' << '-';
        QTest::newRow("rekeyed, done") << WriteStep::done << true << '2' << '2' << '-';
    }

    void saveCutShortKeepsACompleteVault() {
        QFETCH(WriteStep, step);
        QFETCH(bool, rekeyed);
        QFETCH(char, vault);
        QFETCH(char, backup);
        QFETCH(char, temporary);
        // These two saves set up vault 1 and backup 0. They must come before the hook is set, or
        // the hook would cut them short as well.
        write(generation('0'));
        write(generation('1'));
        _store->setFaultHook([step](WriteStep reached) {
            if (reached == step)
                throw CutShort{};
        });
        QVERIFY_THROWS_EXCEPTION(CutShort, write(generation('2'), rekeyed));

        const auto expected = [](char id) {
            // '-' becomes nullopt, which is what contents() returns for a missing file, so one
            // comparison serves both cases.
            return id == '-' ? std::nullopt : std::optional(generation(id).toJsonBytes());
        };
        QCOMPARE(contents(file(u"vault.tesk"_s)), expected(vault));
        QCOMPARE(contents(file(u"vault.tesk.bak"_s)), expected(backup));
        QCOMPARE(contents(file(u"vault.tesk.tmp"_s)), expected(temporary));
        // Dereferencing is fine because no row has '-' for the vault. The read also shows that a
        // leftover temporary file doesn't get in the way.
        QCOMPARE(test::awaitTask(_store->read()).toJsonBytes(), *expected(vault));

        // The next save, too, cut short once its temporary file is written, changes neither file:
        // a temporary file left behind may be another name of the backup.
        _store->setFaultHook([](WriteStep reached) {
            if (reached == WriteStep::tempWritten)
                throw CutShort{};
        });
        QVERIFY_THROWS_EXCEPTION(CutShort, write(generation('3')));
        QCOMPARE(contents(file(u"vault.tesk"_s)), expected(vault));
        // In the row "rekeyed, backup step" the backup must still hold 2 here. Writing 3 into the
        // leftover file in place would change the backup too if both names stood for one file.
        QCOMPARE(contents(file(u"vault.tesk.bak"_s)), expected(backup));
    }

    void failedTemporaryWriteTouchesNothing() {
        write(generation('0'));
        write(generation('1'));
        // A folder under the temporary file's name can't be opened for writing as a file, which
        // makes the save fail at its first write. Vault and backup must then still hold 1 and 0.
        QVERIFY(QDir(_dir->path()).mkdir(u"vault.tesk.tmp"_s));
        try {
            write(generation('2'));
            QFAIL("write succeeded without its temporary file");
        } catch (const std::runtime_error &error) {
            // Compares the start of the message alone; what follows the colon is left open.
            QVERIFY2(
                QString::fromUtf8(error.what()).startsWith(u"Could not write vault.tesk.tmp: "_s),
                error.what());
        }
        QCOMPARE(contents(file(u"vault.tesk"_s)), generation('1').toJsonBytes());
        QCOMPARE(contents(file(u"vault.tesk.bak"_s)), generation('0').toJsonBytes());
    }

    // Unlike a save cut short at the same step, which leaves backup 2 beside vault 1, a rename
    // that fails must be cleaned up after. The backup goes from 0 to 2 and ends as 1, so it opens
    // with the same key as the vault that stayed.
    void rekeyThatCannotRenameChangesNothing() {
        write(generation('0'));
        write(generation('1'));
        // The temporary file vanishes before the rename, which then fails.
        _store->setFaultHook([this](WriteStep reached) {
            if (reached == WriteStep::backupCopied)
                QVERIFY(QFile::remove(file(u"vault.tesk.tmp"_s)));
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, write(generation('2'), true));
        QCOMPARE(contents(file(u"vault.tesk"_s)), generation('1').toJsonBytes());
        // Under the old key again: the vault file's own content.
        QCOMPARE(contents(file(u"vault.tesk.bak"_s)), generation('1').toJsonBytes());
        // No temporary file of the backup itself may remain after the clean-up.
        QVERIFY(!QFile::exists(file(u"vault.tesk.bak.tmp"_s)));
    }

    void existingLooseFolderBecomesPrivate() {
#ifdef Q_OS_UNIX
        const QString folder = _dir->file(u"sepal"_s);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(
            folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // Confirms the loose starting mode, so the test can't pass merely because the folder was
        // private to begin with.
        QCOMPARE(modeOf(folder), 0755);
        VaultStore store([folder] { return folder; });
        test::awaitTask(store.write(generation('1'), false));
        QCOMPARE(modeOf(folder), 0700);
#else
        QSKIP("No permission bits on this platform");
#endif
    }

    void linkedVaultIsSavedWhereTheLinkPoints() {
#ifdef Q_OS_WIN
        QSKIP("QFile::link makes a shortcut on Windows, which is no link that programs follow");
#endif
        const QString elsewhere = _dir->file(u"synced"_s);
        QVERIFY(QDir().mkdir(elsewhere));
        write(generation('0'));
        // One save has made a vault and no backup, so moving this file away leaves the folder
        // without vault files, and the listing checked at the end can hold the link alone.
        QVERIFY(QFile::rename(file(u"vault.tesk"_s), elsewhere + u"/real.tesk"_s));
        // A relative link, as `ln -s` makes it.
        QVERIFY(QFile::link(u"synced/real.tesk"_s, file(u"vault.tesk"_s)));
        QCOMPARE(test::awaitTask(_store->read()).toJsonBytes(), generation('0').toJsonBytes());

        // Traced through: saving 1 makes the backup 0, the rekeyed save of 2 puts 2 in both files,
        // and saving 3 leaves vault 3 with backup 2.
        write(generation('1'));
        write(generation('2'), true);
        write(generation('3'));
        // Renaming a temporary file onto the link's own name would replace the link with a regular
        // file and leave the target at its old content. The save has to resolve the link first and
        // work in the target's folder.
        QVERIFY(QFileInfo(file(u"vault.tesk"_s)).isSymLink());
        QCOMPARE(contents(file(u"vault.tesk"_s)), generation('3').toJsonBytes());
        QCOMPARE(contents(elsewhere + u"/real.tesk"_s), generation('3').toJsonBytes());
        QCOMPARE(contents(elsewhere + u"/real.tesk.bak"_s), generation('2').toJsonBytes());
        // Nothing was written beside the link.
        QCOMPARE(QDir(_dir->path()).entryList(QDir::Files | QDir::System),
                 QStringList{u"vault.tesk"_s});
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files),
                 QStringList({u"real.tesk"_s, u"real.tesk.bak"_s}));
    }

    void loneFileIsSetAsideOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("backup") << u"vault.tesk.bak"_s;
        // Left when a sync tool removed the vault file, or by a first save cut short.
        QTest::newRow("temporary file") << u"vault.tesk.tmp"_s;
    }

    void loneFileIsSetAsideOnce() {
        QFETCH(QString, name);
        put(file(name), generation('0').toJsonBytes());
        // The time is passed in, so the resulting names are known beforehand: this one gives the
        // ending "-20261215-112233".
        const QDateTime at(QDate(2026, 12, 15), QTime(11, 22, 33));
        const QStringList aside = test::awaitTask(_store->setAsideLoneFiles(at));
        QCOMPARE(withSlashes(aside), QStringList{file(name + u"-20261215-112233"_s)});
        QCOMPARE(contents(aside.first()), generation('0').toJsonBytes());
        QVERIFY(!QFile::exists(file(name)));

        // A second lone file in the same second gets a name of its own.
        put(file(name), generation('1').toJsonBytes());
        // The same time would give the same name again, so "-2" is added. The first file set aside
        // must keep generation 0 and not be overwritten.
        QCOMPARE(withSlashes(test::awaitTask(_store->setAsideLoneFiles(at))),
                 QStringList{file(name + u"-20261215-112233-2"_s)});
        QCOMPARE(contents(aside.first()), generation('0').toJsonBytes());

        // With its vault file a companion is the vault's own and stays.
        write(generation('2'));
        // Put in place after the save, since a save uses the temporary name itself and would
        // replace a file placed there earlier.
        put(file(name), generation('4').toJsonBytes());
        QCOMPARE(test::awaitTask(_store->setAsideLoneFiles(at)), QStringList());
        QCOMPARE(contents(file(name)), generation('4').toJsonBytes());
    }

    void touchIdFileRoundTrip() {
        // A missing file is an ordinary state here: reading gives nullopt, and deleting does
        // nothing and doesn't throw.
        QCOMPARE(test::awaitTask(_store->readTouchId()), std::nullopt);
        test::awaitTask(_store->deleteTouchId());

        const QMap<QString, QString> blob{{u"sealed"_s, u"c2VhbGVk"_s},
                                          {u"masterAt"_s, u"2024-05-01T10:00:00"_s},
                                          {u"enclaveKey"_s, u"\u00e9"_s}};
        test::awaitTask(_store->writeTouchId(blob));
        QCOMPARE(contents(file(u"touchid.tesk"_s)),
                 QByteArray(
                     R"({"enclaveKey":"é","masterAt":"2024-05-01T10:00:00","sealed":"c2VhbGVk"})"));
        QVERIFY(!QFile::exists(file(u"touchid.tesk.tmp"_s)));
#ifdef Q_OS_UNIX
        QCOMPARE(modeOf(file(u"touchid.tesk"_s)), 0600);
#endif
        QCOMPARE(test::awaitTask(_store->readTouchId()), blob);

        test::awaitTask(_store->deleteTouchId());
        QVERIFY(!QFile::exists(file(u"touchid.tesk"_s)));
    }

    // One value that isn't a string is enough to refuse the whole file, even beside a good
    // "sealed" entry. The second file is valid JSON but an array, not an object.
    void touchIdFileOfOtherValuesIsRefused() {
        put(file(u"touchid.tesk"_s), R"({"sealed":"x","invalidated":true})");
        QVERIFY_THROWS_EXCEPTION(FormatError, test::awaitTask(_store->readTouchId()));
        put(file(u"touchid.tesk"_s), R"(["sealed"])");
        QVERIFY_THROWS_EXCEPTION(FormatError, test::awaitTask(_store->readTouchId()));
    }

    // Saving a vault creates its folder; writing this file into a missing folder fails instead and
    // must leave nothing behind.
    void touchIdWriteDoesNotCreateTheFolder() {
        VaultStore store([folder = _dir->file(u"missing"_s)] { return folder; });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 test::awaitTask(store.writeTouchId({{u"sealed"_s, u"x"_s}})));
        QVERIFY(!QFile::exists(_dir->file(u"missing"_s)));
    }

    void defaultFolderIsPerUserAndApplication() {
        // The folder is built from these two application-wide names, so they have to be set before
        // defaultDirectory() is called.
        QCoreApplication::setOrganizationName(u"Lumewright"_s);
        QCoreApplication::setApplicationName(u"sepal"_s);
        QVERIFY2(VaultStore::defaultDirectory().endsWith(u"/Lumewright/sepal"_s),
                 qPrintable(VaultStore::defaultDirectory()));
    }

    // An absolute XDG_DATA_HOME is followed; a relative one is ignored, as the base-directory
    // rules say, instead of putting the vault below the working directory.
    void dataHomeMustBeAbsolute_data() {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << QByteArray("/srv/data") << "/srv/data/Lumewright/sepal";
        QTest::newRow("relative") << QByteArray("data")
                                  << QDir::homePath() + u"/.local/share/Lumewright/sepal"_s;
    }
    void dataHomeMustBeAbsolute() {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, expected);
#ifdef Q_OS_WIN
        // Windows keeps the data in the user's roaming application data, whatever XDG says.
        expected =
            QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + u"/Lumewright/sepal"_s;
#endif
        QCoreApplication::setOrganizationName(u"Lumewright"_s);
        QCoreApplication::setApplicationName(u"sepal"_s);
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        // The variable belongs to the whole process. The folder is worked out while it is changed,
        // and the earlier value is put back before QCOMPARE, which returns from the function on a
        // mismatch and would skip the restoring.
        qputenv("XDG_DATA_HOME", dataHome);
        const QString directory = VaultStore::defaultDirectory();
        qputenv("XDG_DATA_HOME", before);
        QCOMPARE(directory, expected);
    }
};

// Sets up a QCoreApplication without any GUI, so the tests run without a display. The .moc file
// included after it is needed because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestVaultStore)
#include "test_vault_store.moc"
