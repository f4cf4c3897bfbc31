/*
 * Checks the way from a pasted one-time-password secret to the code shown for it. base32 turns
 * text into key bytes, otpauth reads or builds the URI that holds the secret and its settings, and
 * totp turns key and time into digits. The tests follow that order, with published RFC vectors for
 * the decoding and the codes, and tables of accepted and refused input for the URIs.
 */
#include "core/base32.h"
#include "core/otpauth.h"
#include "core/totp.h"

#include <QTest>

using namespace sepal;

namespace {

// Copies the key into a QByteArray, which QCOMPARE can compare and print.
QByteArray bytesOf(const SecretKey &key) {
    return QByteArray(reinterpret_cast<const char *>(key.data()), qsizetype(key.size()));
}

SecretKey keyOf(const QByteArray &bytes) {
    return SecretKey(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                     std::size_t(bytes.size()));
}

// DateTime counts in microseconds, so second 59 becomes 59000000.
DateTime atSecond(qint64 seconds) {
    return DateTime::fromUsecsSinceEpoch(seconds * 1'000'000);
}

} // namespace

// The data tables carry the algorithm in a column, which stores its values by meta type.
Q_DECLARE_METATYPE(totp::Algorithm)

class TestTotp : public QObject {
    Q_OBJECT
private slots:
    void base32Decodes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The test vectors of RFC 4648, then the forms users paste.
        QTest::newRow("empty") << "" << QByteArray();
        // Each letter holds 5 bits: M is 12 and Y is 24, together 01100 11000. The first eight
        // bits are 0x66, "f", and the two left over are zero.
        QTest::newRow("f") << "MY======" << QByteArray("f");
        QTest::newRow("fo") << "MZXQ====" << QByteArray("fo");
        QTest::newRow("foo") << "MZXW6===" << QByteArray("foo");
        QTest::newRow("foob") << "MZXW6YQ=" << QByteArray("foob");
        QTest::newRow("fooba") << "MZXW6YTB" << QByteArray("fooba");
        QTest::newRow("foobar") << "MZXW6YTBOI======" << QByteArray("foobar");
        QTest::newRow("no padding") << "MZXW6YTBOI" << QByteArray("foobar");
        QTest::newRow("lower case") << "mzxw6ytboi" << QByteArray("foobar");
        // Blanks are dropped wherever they stand, even inside the padding, before the length is
        // judged.
        QTest::newRow("blanks in groups") << " mzxw 6ytb oi== ==== " << QByteArray("foobar");
    }
    void base32Decodes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::optional<SecretKey> decoded = base32::decode(text);
        QVERIFY(decoded);
        QCOMPARE(bytesOf(*decoded), bytes);
    }

    void base32Refuses_data() {
        QTest::addColumn<QString>("text");
        // The Base32 alphabet is A to Z and 2 to 7, so 0, 1, 8 and 9 are refused and not read as
        // similar letters.
        QTest::newRow("digit 1") << "MZXW6YT1";
        QTest::newRow("digit 8") << "MZXW68TB";
        QTest::newRow("hyphen") << "MZXW-6YTB";
        // Whole bytes leave 0, 2, 4, 5 or 7 letters in the last group of eight. One letter has
        // just 5 bits, less than a byte, while 3 and 6 letters would carry a last letter that adds
        // no byte.
        QTest::newRow("impossible length 1") << "M";
        QTest::newRow("impossible length 3") << "MZX";
        QTest::newRow("impossible length 6") << "MZXW6Y";
        QTest::newRow("digit after padding") << "MY=====A";
        // Padding may be left out, but if present it must fill the group: "MY" needs six signs and
        // has four here.
        QTest::newRow("short padding") << "MY====";
        QTest::newRow("padding alone") << "========";
        QTest::newRow("non-ASCII letter") << "MZXW6YTÄ";
    }
    void base32Refuses() {
        QFETCH(QString, text);
        QVERIFY(!base32::decode(text));
        // decode() and normalize() must refuse the same texts, or a secret could be stored that
        // later gives no code.
        QVERIFY(!base32::normalize(text));
    }

    // RFC 6238 Appendix B: 8 digits, 30 seconds, the seed of each algorithm's key length.
    void rfc6238Vectors_data() {
        QTest::addColumn<totp::Algorithm>("algorithm");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("code");
        const struct {
            // The last vector, 20000000000, is beyond 32 bits, so the time has to stay 64-bit all
            // the way.
            qint64 time;
            const char *sha1;
            const char *sha256;
            const char *sha512;
        } vectors[] = {
            {59, "94287082", "46119246", "90693936"},
            {1111111109, "07081804", "68084774", "25091201"},
            {1111111111, "14050471", "67062674", "99943326"},
            {1234567890, "89005924", "91819424", "93441116"},
            {2000000000, "69279037", "90698825", "38618901"},
            {20000000000, "65353130", "77737706", "47863826"},
        };
        for (const auto &v : vectors) {
            const QByteArray t = QByteArray::number(v.time);
            QTest::addRow("SHA1 %s", t.constData()) << totp::Algorithm::sha1 << v.time << v.sha1;
            QTest::addRow("SHA256 %s", t.constData())
                << totp::Algorithm::sha256 << v.time << v.sha256;
            QTest::addRow("SHA512 %s", t.constData())
                << totp::Algorithm::sha512 << v.time << v.sha512;
        }
    }
    void rfc6238Vectors() {
        QFETCH(totp::Algorithm, algorithm);
        QFETCH(qint64, time);
        QFETCH(QString, code);
        // Neighbouring literals join into one string, giving seeds of 20, 32 and 64 bytes. A
        // single seed for all three would not produce the published codes.
        const QByteArray seed = algorithm == totp::Algorithm::sha1     ? "12345678901234567890"
                                : algorithm == totp::Algorithm::sha256 ? "12345678901234567890"
                                                                         "123456789012"
                                                                       : "12345678901234567890"
                                                                         "12345678901234567890"
                                                                         "12345678901234567890"
                                                                         "1234";
        const SecretKey key = keyOf(seed);
        // The counter is the number of whole periods since the epoch: 59 / 30 gives 1, and
        // 1111111109 / 30 gives 37037036.
        QCOMPARE(totp::hotp(key, totp::counterAt(time, 30), 8, algorithm), code);
    }

    // The same vectors through a URI, six digits and the seconds left in the period.
    void codeOfAUri() {
        // Base32 of "12345678901234567890".
        const QString uri = QStringLiteral("otpauth://totp/ACME:ana?secret="
                                           "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&issuer=ACME");
        const std::optional<totp::Code> code = totp::codeAt(uri, atSecond(1111111109));
        QVERIFY(code);
        // The eight-digit vector for this second is 07081804. Six digits are its last six, and the
        // leading zero has to stay, which is why codes are text.
        QCOMPARE(code->digits, QStringLiteral("081804"));
        QCOMPARE(code->period, 30);
        // 1111111109 % 30 is 29, so one second is left. At the start of a period the full 30 are
        // left, never 0.
        QCOMPARE(code->secondsLeft, 30 - 1111111109 % 30);
        QCOMPARE(totp::codeAt(uri + QStringLiteral("&digits=8"), atSecond(59))->digits,
                 QStringLiteral("94287082"));
        // A URI whose secret cannot be decoded gives no code at all, not a wrong one.
        QVERIFY(!totp::codeAt(u"otpauth://totp/x?secret=1", atSecond(59)));
        // The digits are split in two halves, 3 and 3 or 4 and 4.
        QCOMPARE(totp::grouped(QStringLiteral("482915")), QStringLiteral("482 915"));
        QCOMPARE(totp::grouped(QStringLiteral("94287082")), QStringLiteral("9428 7082"));
    }

    void goodUrisParse_data() {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("account");
        QTest::addColumn<totp::Algorithm>("algorithm");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("period");
        // With nothing but a secret, the defaults apply: SHA1, six digits, 30 seconds and an empty
        // issuer.
        QTest::newRow("secret only") << "otpauth://totp/ana?secret=JBFHX9CSUMMI2IFV"
                                     << ""
                                     << "ana" << totp::Algorithm::sha1 << 6 << 30;
        QTest::newRow("label with issuer")
            << "otpauth://totp/ACME%20Co:john.doe@email.com?secret=JBFHX9CSUMMI2IFV&issuer="
               "ACME%20Co&algorithm=SHA256&digits=8&period=60"
            << "ACME Co"
            << "john.doe@email.com" << totp::Algorithm::sha256 << 8 << 60;
        // The label is split after decoding: %3A becomes the colon, and the blank from %20 is cut
        // from the account. Algorithm names are read without regard to case.
        QTest::newRow("encoded colon, spaced account")
            << "otpauth://totp/Bank%3A%20ana?secret=jbakq3syrdoz7pza&algorithm=sha512"
            << "Bank"
            << "ana" << totp::Algorithm::sha512 << 6 << 30;
        // The issuer stands before the secret here, so the order of parameters does not matter
        // either.
        QTest::newRow("issuer parameter wins")
            << "otpauth://totp/Old:ana?issuer=New&secret=JBFHX9CSUMMI2IFV"
            << "New"
            << "ana" << totp::Algorithm::sha1 << 6 << 30;
        // %3D is the padding sign, so the secret has to be unescaped before Base32 sees it. A path
        // of "/" alone is a valid, empty label.
        QTest::newRow("upper-case scheme, padded secret, no label")
            << "OTPAUTH://TOTP/?secret=MZXW6YQ%3D&digits=7"
            << ""
            << "" << totp::Algorithm::sha1 << 7 << 30;
    }
    void goodUrisParse() {
        QFETCH(QString, uri);
        QFETCH(QString, issuer);
        QFETCH(QString, account);
        QFETCH(totp::Algorithm, algorithm);
        QFETCH(int, digits);
        QFETCH(int, period);
        const std::optional<OtpAuth> parsed = otpauth::parse(uri);
        QVERIFY(parsed);
        QCOMPARE(parsed->issuer, issuer);
        QCOMPARE(parsed->account, account);
        QCOMPARE(parsed->algorithm, algorithm);
        QCOMPARE(parsed->digits, digits);
        QCOMPARE(parsed->period, period);
        QVERIFY(!parsed->secret.empty());
    }

    void badUrisAreRefused_data() {
        QTest::addColumn<QString>("uri");
        QTest::newRow("missing secret") << "otpauth://totp/ana?issuer=ACME";
        QTest::newRow("empty secret") << "otpauth://totp/ana?secret=";
        // Five letters are a possible length, so it is the digit 1 that gets this row refused.
        QTest::newRow("secret not Base32") << "otpauth://totp/ana?secret=JBSW1";
        // The escape ends after one hex digit. The URI is refused as a whole instead of using the
        // letters before it.
        QTest::newRow("broken escape") << "otpauth://totp/ana?secret=JBSWY3DP%2";
        QTest::newRow("unknown algorithm") << "otpauth://totp/ana?secret=JBSWY3DP&algorithm=MD5";
        // The accepted rows use 6, 7 and 8 digits; this row and the next stand just outside that
        // range.
        QTest::newRow("digits 9") << "otpauth://totp/ana?secret=JBSWY3DP&digits=9";
        QTest::newRow("digits 5") << "otpauth://totp/ana?secret=JBSWY3DP&digits=5";
        QTest::newRow("digits word") << "otpauth://totp/ana?secret=JBSWY3DP&digits=six";
        QTest::newRow("period 0") << "otpauth://totp/ana?secret=JBSWY3DP&period=0";
        QTest::newRow("counter based") << "otpauth://hotp/ana?secret=JBSWY3DP&counter=1";
        QTest::newRow("other scheme") << "https://totp/ana?secret=JBSWY3DP";
        QTest::newRow("no path") << "otpauth://totp";
    }
    void badUrisAreRefused() {
        QFETCH(QString, uri);
        QVERIFY(!otpauth::parse(uri));
        // A refused URI must not slip through normalize() as if it were a bare secret.
        QVERIFY(!otpauth::normalize(uri, u"label"));
    }

    void pastedSecretsAreNormalized_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        // Blank input is a valid "no secret": the result holds an empty string, whereas bad input
        // gives no result.
        QTest::newRow("empty stays empty") << "  "
                                           << "";
        // A bare secret loses its blanks, goes to upper case and is wrapped in a URI, with the
        // label escaped so that "Bank Kita" becomes Bank%20Kita.
        QTest::newRow("bare secret, grouped, lower case")
            << " jbsw y3dp ehpk 3pxp "
            << "otpauth://totp/Bank%20Kita?secret=JBFHX9CSUMMI2IFV";
        // For a URI only the outer blanks go; the secret keeps its lower case.
        QTest::newRow("URI kept as written") << " otpauth://totp/X:y?secret=jbswy3dp&period=60 "
                                             << "otpauth://totp/X:y?secret=jbswy3dp&period=60";
    }
    void pastedSecretsAreNormalized() {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        const std::optional<QString> normalized = otpauth::normalize(input, u"Bank Kita");
        QVERIFY(normalized);
        QCOMPARE(*normalized, stored);
        // An empty result is no URI and would not parse, so it is left out of the check that
        // stored text can be read back.
        if (!stored.isEmpty())
            QVERIFY(otpauth::parse(*normalized));
    }
};

QTEST_GUILESS_MAIN(TestTotp)
#include "test_totp.moc"
