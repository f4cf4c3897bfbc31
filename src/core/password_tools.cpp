/*
 * Generates random passwords and passphrases and grades how strong a password is. Both generators
 * take their random choices from uniformBelow(): one picks characters from the enabled classes and
 * shuffles them, the other picks words from passphraseWords(). Grading is separate: strengthBits()
 * estimates bits from length and kinds of character, with deductions for repetition and known
 * patterns, estimateStrength() maps the bits to a grade, and strengthLabel() gives that grade's
 * text. The functions keep no state between calls apart from the word list, which is built once.
 */
#include "password_tools.h"

#include "uniform_draw.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace sepal {

namespace {

// Characters that are easily confused are left out: "l" here, "I" and "O" from the capitals, "0"
// and "1" from the digits. The classes hold 25, 24, 8 and 13 characters.
constexpr QLatin1StringView lowerClass("abcdefghijkmnopqrstuvwxyz");
constexpr QLatin1StringView upperClass("ABCDEFGHJKLMNPQRSTUVWXYZ");
constexpr QLatin1StringView digitClass("23456789");
constexpr QLatin1StringView symbolClass("!@#$%^&*-_=+?");

// The alphabet must not be empty, as there would be no index to draw. generatePassword() ensures
// this by dropping empty classes.
QChar drawFrom(const QString &alphabet) {
    return alphabet[qsizetype(uniformBelow(quint32(alphabet.size())))];
}

// Entries must be in lower case, because strengthBits() compares them with the lowered password.
// The same holds for the patterns below.
constexpr std::array<QLatin1StringView, 25> commonPasswords{
    "password"_L1,   "passw0rd"_L1,  "123456"_L1,    "12345678"_L1,  "123456789"_L1,
    "1234567890"_L1, "qwerty"_L1,    "qwerty123"_L1, "abc123"_L1,    "iloveyou"_L1,
    "admin"_L1,      "welcome"_L1,   "letmein"_L1,   "monkey"_L1,    "dragon"_L1,
    "football"_L1,   "sayang"_L1,    "bismillah"_L1, "indonesia"_L1, "rahasia"_L1,
    "katasandi"_L1,  "password1"_L1, "111111"_L1,    "000000"_L1,    "asdfgh"_L1,
};

constexpr std::array<QLatin1StringView, 12> patterns{
    "1234"_L1, "2345"_L1, "3456"_L1, "4567"_L1, "5678"_L1,     "6789"_L1,
    "abcd"_L1, "qwer"_L1, "asdf"_L1, "zxcv"_L1, "password"_L1, "admin"_L1,
};

bool isCommon(QStringView text) {
    return std::any_of(commonPasswords.begin(), commonPasswords.end(),
                       [text](QLatin1StringView common) { return text == common; });
}

bool isTrailingMark(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'!' || c == u'@' || c == u'#' || c == u'.';
}

// Common passwords are often "strengthened" by appending digits or a few marks.
QStringView withoutTrailingMarks(QStringView text) {
    // "password123!" loses "!", "3", "2" and "1" and leaves "password". A text made of such marks
    // alone becomes empty, which matches no common password.
    qsizetype end = text.size();
    while (end > 0 && isTrailingMark(text[end - 1]))
        --end;
    return text.first(end);
}

} // namespace

QString generatePassword(const PasswordOptions &options) {
    // Lower case has no option to turn it off; it can disappear just through the excluded
    // characters.
    std::vector<QLatin1StringView> enabled{lowerClass};
    if (options.upper)
        enabled.push_back(upperClass);
    if (options.digits)
        enabled.push_back(digitClass);
    if (options.symbols)
        enabled.push_back(symbolClass);
    std::vector<QString> classes;
    for (const QLatin1StringView c : enabled) {
        QString kept;
        for (const char character : c)
            if (!options.exclude.contains(QLatin1Char(character)))
                kept += QLatin1Char(character);
        // A class with nothing left is dropped rather than treated as an error: excluding
        // "23456789" gives a password without digits even when digits are asked for.
        if (!kept.isEmpty())
            classes.push_back(kept);
    }
    if (classes.empty())
        throw std::invalid_argument("generatePassword: every character is excluded");

    QString alphabet;
    for (const QString &c : classes)
        alphabet += c;

    QString result;
    // Every remaining class gives one character even if that exceeds the requested length: length
    // 2 with four classes yields 4 characters.
    result.reserve(std::max<qsizetype>(options.length, qsizetype(classes.size())));
    // Drawing once from each class first guarantees that each is represented, which draws from the
    // joined alphabet alone would not.
    for (const QString &c : classes)
        result += drawFrom(c);
    // The joined alphabet weights a class by its size: with all four classes whole, a digit comes
    // up in 8 of 70 draws.
    while (result.size() < options.length)
        result += drawFrom(alphabet);

    // A Fisher-Yates shuffle. Without it the first characters would reveal their class, the first
    // being lower case whenever that class remains. Position p may equal n - 1, which leaves the
    // character in place; excluding that case would make some orders impossible.
    for (qsizetype n = result.size(); n >= 2; --n) {
        const qsizetype p = qsizetype(uniformBelow(quint32(n)));
        std::swap(result[p], result[n - 1]);
    }
    return result;
}

QString generatePassphrase(int words, const QString &separator) {
    if (words < 1)
        throw std::invalid_argument("generatePassphrase: at least one word");
    const QStringList &list = passphraseWords();
    QStringList picked;
    picked.reserve(words);
    for (int i = 0; i < words; ++i) {
        // A copy, so that capitalising it leaves the shared list unchanged.
        QString word = list[qsizetype(uniformBelow(quint32(list.size())))];
        word[0] = word[0].toUpper();
        picked += word;
    }
    // One word, chosen at random, gets a number from 10 to 99, so always two digits. With three
    // words, a choice of 1 and a draw of 32, the second word ends in 42.
    const qsizetype withNumber = qsizetype(uniformBelow(quint32(words)));
    picked[withNumber] += QString::number(uniformBelow(90) + 10);
    return picked.join(separator);
}

// The list is built on the first call and shared afterwards. Draws use its current size, so words
// can be added or removed freely, but a word listed twice would come up twice as often, and an
// empty one would break the capitalising of word[0].
const QStringList &passphraseWords() {
    static const QStringList words{
        u"abu"_s,     u"acara"_s,    u"adik"_s,      u"agung"_s,    u"air"_s,     u"ajak"_s,
        u"akar"_s,    u"alam"_s,     u"alat"_s,      u"alun"_s,     u"aman"_s,    u"ambil"_s,
        u"anak"_s,    u"angin"_s,    u"angka"_s,     u"anggur"_s,   u"apel"_s,    u"api"_s,
        u"arah"_s,    u"arus"_s,     u"asap"_s,      u"asin"_s,     u"atap"_s,    u"awan"_s,
        u"ayam"_s,    u"ayun"_s,     u"babak"_s,     u"bagus"_s,    u"bahu"_s,    u"baju"_s,
        u"bakso"_s,   u"balok"_s,    u"bambu"_s,     u"bantal"_s,   u"baru"_s,    u"batik"_s,
        u"batu"_s,    u"bawang"_s,   u"bebek"_s,     u"becak"_s,    u"bekal"_s,   u"belut"_s,
        u"bemo"_s,    u"benang"_s,   u"bening"_s,    u"benih"_s,    u"bensin"_s,  u"beras"_s,
        u"besi"_s,    u"betis"_s,    u"biru"_s,      u"bisik"_s,    u"bola"_s,    u"bolu"_s,
        u"bubur"_s,   u"buah"_s,     u"buaya"_s,     u"bukit"_s,    u"buku"_s,    u"bulan"_s,
        u"bulu"_s,    u"bumi"_s,     u"bunga"_s,     u"buntut"_s,   u"burung"_s,  u"busur"_s,
        u"cabai"_s,   u"cahaya"_s,   u"camar"_s,     u"candi"_s,    u"cangkir"_s, u"capung"_s,
        u"cat"_s,     u"cemara"_s,   u"cendol"_s,    u"cepat"_s,    u"ceri"_s,    u"cerita"_s,
        u"cicak"_s,   u"cincin"_s,   u"cokelat"_s,   u"cuaca"_s,    u"cumi"_s,    u"dahan"_s,
        u"dakwat"_s,  u"dalam"_s,    u"damai"_s,     u"danau"_s,    u"dapur"_s,   u"darat"_s,
        u"daun"_s,    u"dayung"_s,   u"debu"_s,      u"delima"_s,   u"dermaga"_s, u"desa"_s,
        u"dingin"_s,  u"dompet"_s,   u"dongeng"_s,   u"duku"_s,     u"durian"_s,  u"elang"_s,
        u"embun"_s,   u"emas"_s,     u"empat"_s,     u"enau"_s,     u"enggang"_s, u"es"_s,
        u"gading"_s,  u"gajah"_s,    u"galah"_s,     u"gambar"_s,   u"gandum"_s,  u"garam"_s,
        u"garpu"_s,   u"gelas"_s,    u"gelombang"_s, u"gembok"_s,   u"gendang"_s, u"genteng"_s,
        u"gerobak"_s, u"gitar"_s,    u"gigi"_s,      u"gula"_s,     u"gunung"_s,  u"gurun"_s,
        u"hangat"_s,  u"harimau"_s,  u"hening"_s,    u"hijau"_s,    u"hiu"_s,     u"hujan"_s,
        u"hutan"_s,   u"ikan"_s,     u"ilalang"_s,   u"indah"_s,    u"intan"_s,   u"jagung"_s,
        u"jahe"_s,    u"jalan"_s,    u"jambu"_s,     u"jangkar"_s,  u"jari"_s,    u"jarum"_s,
        u"jati"_s,    u"jembatan"_s, u"jendela"_s,   u"jeruk"_s,    u"jingga"_s,  u"jubah"_s,
        u"kabut"_s,   u"kaca"_s,     u"kacang"_s,    u"kadal"_s,    u"kail"_s,    u"kain"_s,
        u"kaki"_s,    u"kaktus"_s,   u"kalung"_s,    u"kamar"_s,    u"kambing"_s, u"kancil"_s,
        u"kapal"_s,   u"kapas"_s,    u"karang"_s,    u"kasur"_s,    u"katak"_s,   u"kawan"_s,
        u"kayu"_s,    u"kebun"_s,    u"kecap"_s,     u"kedai"_s,    u"kelapa"_s,  u"kelinci"_s,
        u"kemeja"_s,  u"kenari"_s,   u"kentang"_s,   u"kerang"_s,   u"keris"_s,   u"ketupat"_s,
        u"kipas"_s,   u"kitab"_s,    u"koala"_s,     u"kolam"_s,    u"kompas"_s,  u"kopi"_s,
        u"kota"_s,    u"kuas"_s,     u"kuda"_s,      u"kuning"_s,   u"kunci"_s,   u"kupu"_s,
        u"labu"_s,    u"lada"_s,     u"langit"_s,    u"lampu"_s,    u"lantai"_s,  u"laut"_s,
        u"layang"_s,  u"lebah"_s,    u"lemari"_s,    u"lembah"_s,   u"lilin"_s,   u"limau"_s,
        u"lumut"_s,   u"lurus"_s,    u"macan"_s,     u"madu"_s,     u"mangga"_s,  u"manggis"_s,
        u"manis"_s,   u"markisa"_s,  u"mawar"_s,     u"meja"_s,     u"melati"_s,  u"merah"_s,
        u"merpati"_s, u"mimpi"_s,    u"minyak"_s,    u"mobil"_s,    u"muara"_s,   u"nanas"_s,
        u"naga"_s,    u"nasi"_s,     u"nila"_s,      u"oranye"_s,   u"padi"_s,    u"pagar"_s,
        u"pagi"_s,    u"paku"_s,     u"palu"_s,      u"panda"_s,    u"pantai"_s,  u"papan"_s,
        u"pasir"_s,   u"payung"_s,   u"pelangi"_s,   u"pena"_s,     u"penyu"_s,   u"perahu"_s,
        u"perak"_s,   u"pintu"_s,    u"pisang"_s,    u"piring"_s,   u"pohon"_s,   u"pulau"_s,
        u"pura"_s,    u"putih"_s,    u"rakit"_s,     u"rambutan"_s, u"rantai"_s,  u"rawa"_s,
        u"rebana"_s,  u"rempah"_s,   u"rimba"_s,     u"roda"_s,     u"roti"_s,    u"rumah"_s,
        u"rusa"_s,    u"sabun"_s,    u"sagu"_s,      u"salak"_s,    u"sambal"_s,  u"sampan"_s,
        u"sapi"_s,    u"sarung"_s,   u"sawah"_s,     u"sayap"_s,    u"sejuk"_s,   u"selimut"_s,
        u"semut"_s,   u"senja"_s,    u"sepatu"_s,    u"sepeda"_s,   u"sendok"_s,  u"singa"_s,
        u"siput"_s,   u"sirup"_s,    u"sisir"_s,     u"sore"_s,     u"sumur"_s,   u"sungai"_s,
        u"surya"_s,   u"susu"_s,     u"tahu"_s,      u"tali"_s,     u"taman"_s,   u"tanah"_s,
        u"tangga"_s,  u"tapai"_s,    u"tebu"_s,      u"teduh"_s,    u"teh"_s,     u"tekad"_s,
        u"telaga"_s,  u"teluk"_s,    u"tempe"_s,     u"tenang"_s,   u"tenda"_s,   u"tikar"_s,
        u"tiram"_s,   u"topi"_s,     u"tupai"_s,     u"udang"_s,    u"ular"_s,    u"umbi"_s,
        u"unta"_s,    u"urat"_s,     u"utara"_s,     u"wajan"_s,    u"wangi"_s,   u"warna"_s,
        u"wayang"_s,  u"zaitun"_s,   u"zamrud"_s,
    };
    return words;
}

QString strengthLabel(Strength strength) {
    switch (strength) {
    case Strength::veryWeak:
        return u"Sangat lemah"_s;
    case Strength::weak:
        return u"Lemah"_s;
    case Strength::fair:
        return u"Cukup"_s;
    case Strength::strong:
        return u"Kuat"_s;
    case Strength::veryStrong:
        return u"Sangat kuat"_s;
    }
    // Reached just for a value outside the enumerators, which gives an empty label.
    return {};
}

// Each limit belongs to the grade above it: exactly 28 bits is weak, not very weak. Eight
// different lower-case letters without a pattern give 8 * log2(26), about 37.6 bits, and so are
// weak; twelve give about 56.4 and are fair.
Strength estimateStrength(const QString &password) {
    const double bits = strengthBits(password);
    if (bits < 28)
        return Strength::veryWeak;
    if (bits < 40)
        return Strength::weak;
    if (bits < 60)
        return Strength::fair;
    if (bits < 80)
        return Strength::strong;
    return Strength::veryStrong;
}

double strengthBits(const QString &password) {
    if (password.isEmpty())
        return 0;
    const QString lower = password.toLower();
    // The whole text is tested as well as the stripped one, because entries such as "123456"
    // consist of trailing marks and would be stripped to nothing.
    if (isCommon(lower) || isCommon(withoutTrailingMarks(lower)))
        return 0;

    bool hasLower = false, hasUpper = false, hasDigit = false, hasOther = false;
    // One bit per UTF-16 code unit; lives on the stack, so grading allocates nothing for it.
    std::bitset<65536> seen;
    qsizetype distinct = 0;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            hasLower = true;
        else if (u >= u'A' && u <= u'Z')
            hasUpper = true;
        else if (u >= u'0' && u <= u'9')
            hasDigit = true;
        else
            hasOther = true;
        // Counts different code units, with case kept: "a" and "A" are two.
        if (!seen.test(u)) {
            seen.set(u);
            ++distinct;
        }
    }
    // At least 10 here, since the password is not empty and each character sets one flag, so the
    // logarithm is positive. Everything outside ASCII letters and digits counts as one group of
    // 33.
    const int pool =
        (hasLower ? 26 : 0) + (hasUpper ? 26 : 0) + (hasDigit ? 10 : 0) + (hasOther ? 33 : 0);
    const double length = double(password.size());
    double bits = length * std::log2(double(pool));
    // Fewer than half of the characters being different costs 40 percent: "aaaaaaaa" falls from
    // about 37.6 to 22.6 bits. Exactly half, such as 4 of 8, costs nothing.
    if (double(distinct) < length / 2)
        bits *= 0.6;
    // A pattern counts once however often it occurs, but overlapping ones add up. "12345" contains
    // "1234" and "2345", so its 16.6 bits drop by 24 to about -7.4; the result can be negative,
    // which estimateStrength() grades as very weak.
    for (const QLatin1StringView pattern : patterns) {
        if (lower.contains(pattern))
            bits -= 12;
    }
    return bits;
}

} // namespace sepal
