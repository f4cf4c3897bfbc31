/*
 * Checks key derivation and authenticated encryption against fixed vectors, against a second
 * library and by round trips. Hex texts become keys and sealed values through the helpers,
 * passwords pass through derive, which waits for the task, and results are compared as hex, as
 * text or by the exception thrown. A slot ending in _data fills the rows that the slot of the same
 * name fetches one at a time. Failures come in three kinds: FormatError for unusable input,
 * WrongPasswordException when authentication fails, and std::invalid_argument for a key of the
 * wrong length.
 */
#include "await_task.h"
#include "core/argon2id.h"
#include "core/crypto.h"

#include <QTest>

#include <stdexcept>

using namespace sepal;

// QTest handles table cells by metatype; these declarations let whole KdfParams and Sealed values
// serve as columns for addColumn and QFETCH.
Q_DECLARE_METATYPE(sepal::KdfParams)
Q_DECLARE_METATYPE(sepal::Sealed)

namespace {

// The key's length follows from the text, two digits a byte, so 64 digits give 32 bytes.
// QByteArray::fromHex skips characters that are not hex digits: a typo shortens the key and does
// not fail here.
SecretKey keyFromHex(const char *hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    return SecretKey(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                     std::size_t(bytes.size()));
}

// toHex writes lower-case digits, so the expected texts must be lower case too.
QByteArray hexOf(const SecretKey &key) {
    return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size())).toHex();
}

// Nothing is checked here, so rows can also build parameters that the derivation has to refuse.
KdfParams params(int memoryKiB, int iterations, int parallelism, QByteArray salt) {
    return {.memoryKiB = memoryKiB,
            .iterations = iterations,
            .parallelism = parallelism,
            .salt = std::move(salt)};
}

// An exception from the derivation must come out of this call as well:
// unusableParametersAreFormatErrors expects it here.
SecretKey derive(const QString &password, const KdfParams &kdf) {
    return test::awaitTask(VaultCrypto::deriveKey(password, kdf));
}

// Test Case 14 of McGrew and Viega's GCM paper, as in NIST's CAVP files.
const char zeroKeyHex[] = "0000000000000000000000000000000000000000000000000000000000000000";

// The parts are given by position, nonce, cipher text, tag, and their sizes are not checked, so
// malformed values can be built too.
Sealed sealedFromHex(const char *nonce, const char *cipherText, const char *mac) {
    return {QByteArray::fromHex(nonce), QByteArray::fromHex(cipherText), QByteArray::fromHex(mac)};
}

} // namespace

class TestCrypto : public QObject {
    Q_OBJECT

private slots:
    void argon2idReferenceVectors_data() {
        QTest::addColumn<int>("memoryKiB");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("parallelism");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("m=64MiB t=2 p=1")
            << 65536 << 2 << 1
            << QByteArray("09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7");
        QTest::newRow("m=256KiB t=2 p=2")
            << 256 << 2 << 2
            << QByteArray("6d093c501fd5999645e0ea3bf620d7b8be7fd2db59c20d9fff9539da2bf57037");
    }

    void argon2idReferenceVectors() {
        QFETCH(int, memoryKiB);
        QFETCH(int, iterations);
        QFETCH(int, parallelism);
        QFETCH(QByteArray, expected);
        // An 8-byte salt: only the general library can take it.
        const SecretKey key =
            derive(QStringLiteral("password"),
                   params(memoryKiB, iterations, parallelism, QByteArray("somesalt")));
        QVERIFY(hexOf(key) == expected);
    }

    // libsodium carries Argon2 code under libargon2's global names. Where the general call binds
    // to libsodium's copy, it reads the context in another layout and wipes the password.
    void argon2idReferenceLeavesCallersBuffersAlone() {
        const QByteArray password = QStringLiteral("pässwort").toUtf8();
        // The copy is made from pointer and length to get a buffer of its own. Plain assignment
        // would share the buffer, and a call that wiped it in place would change both sides of the
        // comparison, which would then still hold. The salt is copied the same way.
        const QByteArray passwordBefore(password.constData(), password.size());
        const KdfParams kdf = params(100, 3, 4, QByteArray("8bytesal"));
        const QByteArray saltBefore(kdf.salt.constData(), kdf.salt.size());
        const SecretKey key = argon2id::deriveWithReference(password, kdf);
        QVERIFY(password == passwordBefore);
        QVERIFY(kdf.salt == saltBefore);
        // Untouched buffers alone do not show that the context was read in the right layout; the
        // derived key does.
        QVERIFY(hexOf(key) == "ae07f60efdf095130b63b83086eb6c206a1e451d9b39e67dba46848edfb68c58");
    }

    // With one lane the memory is cut into four slices of equal length, so the 1030 blocks of the
    // second row come down to 4 x 257 = 1028.
    void argon2idLibrariesAgree_data() {
        QTest::addColumn<int>("memoryKiB");
        QTest::addColumn<int>("iterations");
        QTest::newRow("smallest") << 8 << 1;
        // Not a multiple of four blocks: both must round the memory down alike.
        QTest::newRow("odd memory") << 1030 << 3;
        // The cost that KdfParams::generate gives, as generatedParameters checks.
        QTest::newRow("generated size") << 65536 << 3;
    }

    void argon2idLibrariesAgree() {
        QFETCH(int, memoryKiB);
        QFETCH(int, iterations);
        // One lane and a 16-byte salt, because libsodium's password hashing takes no other lane
        // count and no other salt length.
        const KdfParams kdf = params(memoryKiB, iterations, 1,
                                     QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
        const QByteArray password = QStringLiteral("correct horse ✓").toUtf8();
        const SecretKey fast = argon2id::deriveWithSodium(password, kdf);
        const SecretKey reference = argon2id::deriveWithReference(password, kdf);
        QVERIFY(fast.equals(reference));
        // The general entry point is held to the same key, so the choice of library cannot show in
        // its result.
        QVERIFY(VaultCrypto::deriveKeySync(password, kdf).equals(reference));
    }

    void deriveKeyIsDeterministicPerSalt() {
        const KdfParams kdf = params(64, 1, 1, QByteArray(16, 'a'));
        const SecretKey first = derive(QStringLiteral("secret"), kdf);
        QCOMPARE(first.size(), std::size_t(32));
        QVERIFY(derive(QStringLiteral("secret"), kdf).equals(first));
        QVERIFY(
            !derive(QStringLiteral("secret"), params(64, 1, 1, QByteArray(16, 'b'))).equals(first));
    }

    void deriveKeyTakesPasswordAsTyped() {
        const KdfParams kdf = params(64, 1, 1, QByteArray(16, 's'));
        // The same words in two Unicode forms: ö is one code point here (C3 B6 in UTF-8) and an o
        // with a combining U+0308 below (6F CC 88). The password is hashed as its UTF-8, neither
        // normalised nor trimmed, so each form gives a key of its own and a trailing space counts.
        const QString composed = QStringLiteral("Sch\u00f6n Gr\u00fc\u00dfe");
        const QString decomposed = QStringLiteral("Scho\u0308n Gru\u0308\u00dfe");
        const SecretKey key = derive(composed, kdf);
        QVERIFY(key.equals(VaultCrypto::deriveKeySync(composed.toUtf8(), kdf)));
        QVERIFY(!key.equals(derive(decomposed, kdf)));
        QVERIFY(!key.equals(derive(composed + u' ', kdf)));
    }

    void unusableParametersAreFormatErrors_data() {
        QTest::addColumn<KdfParams>("kdf");
        QTest::newRow("no passes") << params(64, 0, 1, QByteArray(16, 's'));
        QTest::newRow("no lanes") << params(64, 1, 0, QByteArray(16, 's'));
        // Four lanes need at least 4 x 8 = 32 KiB, so 31 is the largest amount that must be
        // refused.
        QTest::newRow("less than 8 KiB per lane") << params(31, 1, 4, QByteArray(16, 's'));
        // The sign has to be checked before any conversion: as an unsigned 32-bit number, -8 is
        // 4294967288 and would pass a lower bound.
        QTest::newRow("negative memory") << params(-8, 1, 1, QByteArray(16, 's'));
        QTest::newRow("salt under 8 bytes") << params(64, 1, 1, QByteArray(7, 's'));
    }

    void unusableParametersAreFormatErrors() {
        QFETCH(KdfParams, kdf);
        QVERIFY_THROWS_EXCEPTION(FormatError, derive(QStringLiteral("password"), kdf));
    }

    void generatedParameters() {
        const KdfParams first = KdfParams::generate();
        QCOMPARE(first.memoryKiB, 65536);
        QCOMPARE(first.iterations, 3);
        QCOMPARE(first.parallelism, 1);
        QCOMPARE(first.salt.size(), 16);
        // Two random 16-byte salts are practically never equal, so a match means the salt is not
        // drawn anew.
        QVERIFY(KdfParams::generate().salt != first.salt);
        QCOMPARE(randomBytes(0).size(), 0);
        QCOMPARE(randomBytes(8).size(), 8);
    }

    void openNistVectors_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<Sealed>("sealed");
        QTest::addColumn<QString>("plainText");
        QTest::newRow("test case 13, empty")
            << QByteArray(zeroKeyHex)
            << sealedFromHex("000000000000000000000000", "", "530f8afbc74536b9a963b4f1c4cb738b")
            << QString();
        // Sixteen zero bytes are valid UTF-8 for sixteen U+0000 characters, so this block can be
        // compared as text. The expected string is built from a count, as a C string would end at
        // the first zero.
        QTest::newRow("test case 14, one block")
            << QByteArray(zeroKeyHex)
            << sealedFromHex("000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18",
                             "d0d1c8a799996bf0265b98b5d48ab919")
            << QString(16, QChar(0));
    }

    void openNistVectors() {
        QFETCH(QByteArray, key);
        QFETCH(Sealed, sealed);
        QFETCH(QString, plainText);
        QCOMPARE(VaultCrypto::open(keyFromHex(key.constData()), sealed), plainText);
    }

    void openRefusesMalformedPlainText() {
        // Test Case 15: the tag verifies, but the plain text is random bytes, not UTF-8.
        const Sealed sealed = sealedFromHex(
            "cafebabefacedbaddecaf888",
            "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b"
            "1056828838c5f61e6393ba7a0abcc9f662898015ad",
            "b094dac5d93471bdec1a502270e3cc6c");
        const SecretKey key =
            keyFromHex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
        // Not a WrongPasswordException: the tag has matched, so the key is right and the content
        // is what cannot be used.
        QVERIFY_THROWS_EXCEPTION(FormatError, VaultCrypto::open(key, sealed));
    }

    void sealOpensAgain_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("payload") << QStringLiteral(R"({"entries":[],"settings":{}})");
        QTest::newRow("non-ASCII") << QStringLiteral("kata sandi \u00e9\u4e2d\U0001F510");
        // U+FEFF at the start is content here. A decoder that takes it for a byte order mark would
        // drop it, and the text would come back one character short.
        QTest::newRow("leading BOM") << QStringLiteral("\ufeffkept");
    }

    void sealOpensAgain() {
        QFETCH(QString, text);
        const SecretKey key = keyFromHex(zeroKeyHex);
        const Sealed sealed = VaultCrypto::seal(key, text);
        QCOMPARE(sealed.nonce.size(), 12);
        // GCM pads nothing, so the cipher text is as long as the UTF-8. For the non-ASCII row that
        // is 11 + 2 + 3 + 4 = 20 bytes, although the QString has 15 code units.
        QCOMPARE(sealed.cipherText.size(), text.toUtf8().size());
        QCOMPARE(sealed.mac.size(), 16);
        QCOMPARE(VaultCrypto::open(key, sealed), text);
    }

    // A large payload is held once: the cipher text's own buffer becomes the text.
    void openDecryptsWhereTheCipherTextLies() {
        const SecretKey key = keyFromHex(zeroKeyHex);
        Sealed sealed = VaultCrypto::seal(key, QStringLiteral("payload"));
        // Taken before the move, and through constData, which does not detach. Afterwards just the
        // address is compared; nothing is read through this pointer.
        const char *cipherText = sealed.cipherText.constData();
        const QByteArray text = VaultCrypto::openInPlace(key, std::move(sealed));
        QVERIFY(text.constData() == cipherText);
        QCOMPARE(text, QByteArray("payload"));
    }

    // GCM needs a new nonce for every message under one key, so sealing one text twice must differ
    // in nonce and cipher text. Both still open because each Sealed carries its own nonce.
    void twoSealsDiffer() {
        const SecretKey key = keyFromHex(zeroKeyHex);
        const QString text = QStringLiteral("the same text");
        const Sealed first = VaultCrypto::seal(key, text);
        const Sealed second = VaultCrypto::seal(key, text);
        QVERIFY(first.nonce != second.nonce);
        QVERIFY(first.cipherText != second.cipherText);
        QCOMPARE(VaultCrypto::open(key, first), text);
        QCOMPARE(VaultCrypto::open(key, second), text);
    }

    void oneChangedBitIsWrongPassword_data() {
        QTest::addColumn<QString>("part");
        QTest::newRow("key") << "key";
        QTest::newRow("nonce") << "nonce";
        QTest::newRow("cipher text") << "cipherText";
        QTest::newRow("tag") << "mac";
    }

    void oneChangedBitIsWrongPassword() {
        QFETCH(QString, part);
        SecretKey key = keyFromHex(zeroKeyHex);
        Sealed sealed = VaultCrypto::seal(key, QStringLiteral("payload"));
        if (part == QStringLiteral("key"))
            key.data()[31] ^= 0x01;
        // In the "key" row this refers to the cipher text too, and the condition below leaves it
        // unchanged, so that each row alters one part.
        QByteArray &bytes = part == QStringLiteral("nonce") ? sealed.nonce
                            : part == QStringLiteral("mac") ? sealed.mac
                                                            : sealed.cipherText;
        if (part != QStringLiteral("key"))
            bytes[bytes.size() - 1] = char(bytes.back() ^ 0x80);
        // The tag cannot tell a wrong key from altered data, so all four rows end in the same
        // exception.
        QVERIFY_THROWS_EXCEPTION(WrongPasswordException, VaultCrypto::open(key, sealed));
    }

    // seal makes 12-byte nonces, but open must take other lengths as well. For those GCM hashes
    // the nonce to get its first counter block and does not append a counter to it.
    void otherNonceLengthsOpen_data() {
        QTest::addColumn<Sealed>("sealed");
        // Computed with Python's cryptography package (zero key, empty AAD).
        QTest::newRow("8 bytes") << sealedFromHex("0001020304050607", "7adb538a24",
                                                  "cf922ee32ca54ef5934604abd06ba38f");
        QTest::newRow("16 bytes") << sealedFromHex("000102030405060708090a0b0c0d0e0f", "d616ec2b8f",
                                                   "34aeac30dc815ff17a5b06a6f23f82bc");
    }

    void otherNonceLengthsOpen() {
        QFETCH(Sealed, sealed);
        QCOMPARE(VaultCrypto::open(keyFromHex(zeroKeyHex), sealed), QStringLiteral("sepal"));
    }

    void malformedSealedIsFormatError_data() {
        QTest::addColumn<Sealed>("sealed");
        QTest::newRow("empty nonce") << sealedFromHex("", "", "530f8afbc74536b9a963b4f1c4cb738b");
        // The first 8 bytes of a tag that is valid for this nonce. A comparison over just the
        // bytes present would succeed, so the tag's length has to be checked by itself.
        QTest::newRow("short tag")
            << sealedFromHex("000000000000000000000000", "", "530f8afbc74536b9");
    }

    void malformedSealedIsFormatError() {
        QFETCH(Sealed, sealed);
        QVERIFY_THROWS_EXCEPTION(FormatError, VaultCrypto::open(keyFromHex(zeroKeyHex), sealed));
    }

    void keyMustHave32Bytes_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("31") << 31;
        QTest::newRow("33") << 33;
    }

    void keyMustHave32Bytes() {
        QFETCH(int, size);
        const SecretKey key{std::size_t(size)};
        // Sealed with a key of the right length, so that the open below can fail for its key
        // alone.
        const Sealed sealed = VaultCrypto::seal(keyFromHex(zeroKeyHex), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 VaultCrypto::seal(key, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, VaultCrypto::open(key, sealed));
    }
};

// Runs the slots under a QCoreApplication, with no window system. The moc output is included below
// because the Q_OBJECT class is defined in this .cpp and in no header.
QTEST_GUILESS_MAIN(TestCrypto)
#include "test_crypto.moc"
