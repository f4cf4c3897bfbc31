/*
 * Checks the random draw, the password and passphrase generators built for random output, and the
 * strength estimate. The draw is tested both by statistics over many calls and with scripted bytes
 * that make its result exact. Generator cases repeat many times, since a fault in random output
 * may show only now and then, and they check properties such as length, character classes and word
 * form. The estimate is deterministic, so it is checked with fixed passwords chosen on either side
 * of a grade's edge.
 */
#include "core/password_tools.h"
#include "core/uniform_draw.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cmath>
#include <deque>
#include <vector>

using namespace sepal;
using namespace Qt::StringLiterals;

namespace {

// 24 does not divide 256: 256 = 10 × 24 + 16. A plain modulo of one byte would give the values 0
// to 15 eleven chances each and the other eight only ten, a bias the test can measure.
constexpr quint32 smallAlphabet = 24;
constexpr int drawsPerValue = 10000;
// Chi-square with 23 degrees of freedom exceeds 60 by chance about once in 30,000 runs; a
// draw taken modulo 24 from single bytes scores near 470.
constexpr double chiSquareBound = 60;

// The draw must return values below smallAlphabet, because each result indexes counts unchecked.
// The sum grows with the distance from an even spread: a value drawn 10,100 times instead of
// 10,000 adds 100² / 10,000 = 1.
template <typename Draw> double chiSquare(Draw draw) {
    std::vector<int> counts(smallAlphabet, 0);
    for (int i = 0; i < int(smallAlphabet) * drawsPerValue; ++i)
        ++counts[draw()];
    double sum = 0;
    for (const int c : counts)
        sum += double(c - drawsPerValue) * (c - drawsPerValue) / drawsPerValue;
    return sum;
}

// The alphabets leave out l, I, O, 0 and 1. A generated character found in none of them becomes
// "outside", which no expected class list contains, so passwordClasses fails on it.
QString classOf(QChar c) {
    if (u"abcdefghijkmnopqrstuvwxyz"_s.contains(c))
        return u"lower"_s;
    if (u"ABCDEFGHJKLMNPQRSTUVWXYZ"_s.contains(c))
        return u"upper"_s;
    if (u"23456789"_s.contains(c))
        return u"digit"_s;
    if (u"!@#$%^&*-_=+?"_s.contains(c))
        return u"symbol"_s;
    return u"outside"_s;
}

} // namespace

class TestPasswordTools : public QObject {
    Q_OBJECT

private slots:
    void drawsAreUniform() {
        const double ours = chiSquare([] { return uniformBelow(smallAlphabet); });
        QVERIFY2(ours < chiSquareBound, qPrintable(QString::number(ours)));

        // The same bound rejects the plain modulo draw, so it has the power to see bias.
        const double biased = chiSquare(
            [] { return quint32(QRandomGenerator::system()->generate() & 0xff) % smallAlphabet; });
        QVERIFY2(biased > chiSquareBound, qPrintable(QString::number(biased)));
    }

    void drawRejectsTheBiasedTail() {
        // 240 is the largest multiple of 24 up to 256: bytes 240..255 must be drawn again.
        std::deque<quint8> bytes{255, 240, 239};
        // Hands out the listed bytes in order in place of random ones. The list must hold enough
        // of them, since front() on an empty deque is undefined.
        const auto scripted = [&bytes](std::span<quint8> out) {
            for (quint8 &b : out) {
                b = bytes.front();
                bytes.pop_front();
            }
        };
        // 255 and 240 are rejected and 239 is accepted, giving 239 % 24 = 23. The empty list
        // afterwards shows that exactly three bytes were read.
        QCOMPARE(uniformBelow(24, scripted), 239u % 24);
        QVERIFY(bytes.empty());

        // A bound above one byte reads two, most significant first.
        bytes = {0x01, 0x3a};
        // 0x013a is 314, the highest value below the bound. Read in the other order, 0x3a01 would
        // give 14849 % 315 = 44.
        QCOMPARE(uniformBelow(315, scripted), 0x013au % 315);
    }

    void passwordClasses_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("digits");
        QTest::addColumn<bool>("symbols");
        QTest::addColumn<QStringList>("classes");
        const QStringList all{u"lower"_s, u"upper"_s, u"digit"_s, u"symbol"_s};
        QTest::newRow("defaults") << 20 << true << true << true << all;
        QTest::newRow("length 8, all") << 8 << true << true << true << all;
        // Each wanted class gets at least one character, so a length below the number of classes
        // is raised: 2 and 0 both give 4 here.
        QTest::newRow("length 2, all") << 2 << true << true << true << all;
        QTest::newRow("length 0, all") << 0 << true << true << true << all;
        QTest::newRow("all off") << 64 << false << false << false << QStringList{u"lower"_s};
        QTest::newRow("digits only")
            << 1 << false << true << false << QStringList{u"lower"_s, u"digit"_s};
        QTest::newRow("upper and symbols")
            << 12 << true << false << true << QStringList{u"lower"_s, u"upper"_s, u"symbol"_s};
    }

    void passwordClasses() {
        QFETCH(int, length);
        QFETCH(bool, upper);
        QFETCH(bool, digits);
        QFETCH(bool, symbols);
        QFETCH(QStringList, classes);
        for (int i = 0; i < 300; ++i) {
            const QString password = generatePassword(
                {.length = length, .upper = upper, .digits = digits, .symbols = symbols});
            // The template argument is needed because length is an int and size() a qsizetype;
            // std::max cannot deduce one type from both.
            QCOMPARE(password.size(), std::max<qsizetype>(length, classes.size()));
            QSet<QString> seen;
            for (const QChar c : password)
                seen.insert(classOf(c));
            // Comparing the sets for equality catches a class that is missing as well as one that
            // was switched off but still appears.
            QCOMPARE(seen, QSet<QString>(classes.begin(), classes.end()));
        }
    }

    void passwordIsShuffled() {
        // The guaranteed characters are drawn in class order; the shuffle must move them.
        QSet<QString> firstClasses;
        // At length 4 each class supplies one character. Without a shuffle the first would be of
        // the same class every time; with an even one, the chance that 200 rounds miss a class is
        // below one in 10^23.
        for (int i = 0; i < 200; ++i)
            firstClasses.insert(classOf(generatePassword({.length = 4})[0]));
        QCOMPARE(firstClasses.size(), 4);
    }

    // Excluded characters never appear; a class they empty is dropped, not required.
    void passwordWithoutExcludedCharacters() {
        // This empties the digit class and leaves m to z of the lower-case letters, so both a
        // dropped and a reduced class are covered.
        const QString exclude = u"abcdefghijk23456789"_s;
        for (int i = 0; i < 300; ++i) {
            const QString password = generatePassword({.length = 8, .exclude = exclude});
            QCOMPARE(password.size(), 8);
            for (const QChar c : password) {
                QVERIFY(!exclude.contains(c));
                QVERIFY(classOf(c) != u"digit"_s);
            }
        }
        // With the other classes off and every lower-case letter excluded, nothing is left to draw
        // from, so the generator must throw instead of returning a password.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 generatePassword({.upper = false,
                                                   .digits = false,
                                                   .symbols = false,
                                                   .exclude = u"abcdefghijkmnopqrstuvwxyz"_s}));
    }

    void passphraseWithASeparator() {
        const QString passphrase = generatePassphrase(4, u" + "_s);
        QCOMPARE(passphrase.split(u" + "_s).size(), 4);
        QVERIFY(!passphrase.contains(u'-'));
    }

    // The bits behind the grade, as the estimate counts them.
    void strengthBitsOfTheGrade() {
        QCOMPARE(strengthBits(QString()), 0.0);
        QCOMPARE(strengthBits(u"Password1!"_s), 0.0);
        // Eight lower-case letters count log2(26) bits each, about 37.6 together; 12 are taken off
        // for the predictable sequence, leaving about 25.6.
        QCOMPARE(strengthBits(u"abcdefgh"_s), 8 * std::log2(26.0) - 12);
    }

    void passphraseForm_data() {
        QTest::addColumn<int>("words");
        QTest::newRow("one word") << 1;
        QTest::newRow("three") << 3;
        QTest::newRow("setup suggestion") << 5;
        QTest::newRow("ten") << 10;
    }

    void passphraseForm() {
        QFETCH(int, words);
        // The word and its optional number are captured apart, so the word can be looked up in the
        // list and the number checked.
        static const QRegularExpression wordForm(u"^([A-Z][a-z]+)([0-9]{2})?$"_s);
        const QStringList &list = passphraseWords();
        for (int i = 0; i < 300; ++i) {
            const QStringList parts = generatePassphrase(words).split(u'-');
            QCOMPARE(parts.size(), words);
            int withNumber = 0;
            for (const QString &part : parts) {
                const QRegularExpressionMatch m = wordForm.match(part);
                QVERIFY2(m.hasMatch(), qPrintable(part));
                QVERIFY2(list.contains(m.captured(1).toLower()), qPrintable(part));
                if (m.hasCaptured(2)) {
                    ++withNumber;
                    QVERIFY(m.captured(2).toInt() >= 10);
                }
            }
            // Exactly one word carries the number, whatever the word count, so a passphrase of one
            // word has it too.
            QCOMPARE(withNumber, 1);
        }
    }

    void passphraseNumberCoversTenToNinetyNine() {
        QSet<int> numbers;
        // A single word ends in its number, so the last two characters are the number. Missing one
        // of 90 even values in 5,000 draws has a chance of about 5 in 10^23.
        for (int i = 0; i < 5000; ++i)
            numbers.insert(generatePassphrase(1).right(2).toInt());
        QCOMPARE(numbers.size(), 90);
        QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), 10);
        QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), 99);
    }

    void wordList() {
        const QStringList &list = passphraseWords();
        QCOMPARE(list.size(), 315);
        QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), 315);
        static const QRegularExpression form(u"^[a-z]{2,9}$"_s);
        for (const QString &word : list)
            QVERIFY2(form.match(word).hasMatch(), qPrintable(word));
        // The digest pins the spelling and the order of the words: changing, moving or replacing
        // one changes it even when the count and the form checks still pass.
        const QByteArray digest =
            QCryptographicHash::hash(list.join(u',').toUtf8(), QCryptographicHash::Sha256);
        QCOMPARE(digest.toHex(),
                 "18a155b585776bb9fd5641ec4f10e07448259730231999575c6b9cda18015317");
    }

    void strength_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<Strength>("expected");
        const auto row = [](const char *name, const QString &password, Strength expected) {
            QTest::newRow(name) << password << expected;
        };
        row("empty", u""_s, Strength::veryWeak);
        row("common in capitals", u"PASSWORD"_s, Strength::veryWeak);
        // Digits and marks at the end do not rescue a common word. In "sayang2024!x" below, the
        // final letter ends that trailing run, so the word is no longer recognised and the length
        // counts.
        row("common plus trailing marks", u"Sayang2024!@#."_s, Strength::veryWeak);
        row("common plus mixed run", u"admin.2024!!"_s, Strength::veryWeak);
        row("run ended by a letter", u"sayang2024!x"_s, Strength::strong);
        // Each lower-case letter adds about 4.7 bits. The lengths are chosen around the edges: 5
        // and 6 letters part very weak from weak, 8 and 9 weak from fair, 17 and 18 strong from
        // very strong.
        row("lower 5: 23.5 bits", u"bqzmk"_s, Strength::veryWeak);
        row("lower 6: 28.2 bits", u"bqzmkw"_s, Strength::weak);
        row("lower 8: 37.6 bits", u"bqzmkwtr"_s, Strength::weak);
        row("lower 9: 42.3 bits", u"bqzmkwtrh"_s, Strength::fair);
        row("lower 13: 61.1 bits", u"bqzmkwtrhjvnp"_s, Strength::strong);
        row("lower 17: 79.9 bits", u"bqzmkwtrhjvnpxgfy"_s, Strength::strong);
        row("lower 18: 84.6 bits", u"bqzmkwtrhjvnpxgfyd"_s, Strength::veryStrong);
        // Eight letters from 26 give 37.6 bits, which is weak. One capital raises the pool to 52
        // and the total to 45.6, which is fair.
        row("upper adds 26", u"bqzmKwtr"_s, Strength::fair);
        row("digit adds 10", u"bqzmkwt7"_s, Strength::fair);
        row("symbol adds 33", u"bqzmkwt!"_s, Strength::fair);
        row("non-ASCII letters are other", u"pässwörd"_s, Strength::fair);
        // As 15 lower-case letters this would reach only 70.5 bits and be strong; the spaces
        // enlarge the pool and lift it a grade.
        row("space is other", u"kopi susu manis"_s, Strength::veryStrong);
        row("one repeated character", u"aaaaaaaaaaaaaaaaaa"_s, Strength::fair);
        row("distinct exactly half", u"aabbccddeeffgghhiijj"_s, Strength::veryStrong);
        // Nine distinct characters out of 20 fall below half, which costs a penalty. Ten out of 20
        // in the row above do not.
        row("distinct below half", u"aabbccddeeffgghhiiii"_s, Strength::fair);
        row("pattern counts once", u"x1234y1234z"_s, Strength::fair);
        // 12345 contains both 1234 and 2345, and each is penalised, which takes 46.5 bits down to
        // very weak. In the row above, the same pattern twice costs only once.
        row("two overlapping patterns", u"xk12345qz"_s, Strength::veryWeak);
        row("one pattern", u"xk1234qz"_s, Strength::weak);
    }

    void strength() {
        QFETCH(QString, password);
        QFETCH(Strength, expected);
        QCOMPARE(estimateStrength(password), expected);
    }

    void generatedPasswordsAreVeryStrong() {
        for (int i = 0; i < 100; ++i)
            QCOMPARE(estimateStrength(generatePassword()), Strength::veryStrong);
    }

    void labels() {
        QCOMPARE(strengthLabel(Strength::veryWeak), u"Sangat lemah"_s);
        QCOMPARE(strengthLabel(Strength::weak), u"Lemah"_s);
        QCOMPARE(strengthLabel(Strength::fair), u"Cukup"_s);
        QCOMPARE(strengthLabel(Strength::strong), u"Kuat"_s);
        QCOMPARE(strengthLabel(Strength::veryStrong), u"Sangat kuat"_s);
    }
};

QTEST_GUILESS_MAIN(TestPasswordTools)
#include "test_password_tools.moc"
