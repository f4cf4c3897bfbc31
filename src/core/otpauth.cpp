#include "otpauth.h"

#include "base32.h"
#include "wipe.h"

#include <QUrl>

namespace sepal::otpauth {

namespace {

constexpr QStringView scheme = u"otpauth://";

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return 10 + (u - u'a');
    if (u >= u'A' && u <= u'F')
        return 10 + (u - u'A');
    return -1;
}

// Percent-decoding into a buffer sized once, so that a secret leaves no copy when it is wiped.
// None for a "%" without two hexadecimal digits.
std::optional<QString> percentDecoded(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out.append(text[i]);
            continue;
        }
        // Both digits must lie inside the text: "%41" has size 3, so index 2 is valid and the
        // result is 4 * 16 + 1 = 65, "A". For "%4" the index 2 equals the size, high becomes -1
        // and the whole text is refused.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            wipe(out);
            return std::nullopt;
        }
        // Each escape becomes one code unit, with no UTF-8 decoding. Names and labels therefore go
        // through decodedText() instead, where several escapes can form one character.
        out.append(QChar(char16_t(high * 16 + low)));
        i += 2;
    }
    return out;
}

QString decodedText(QStringView text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

std::optional<int> number(QStringView text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<totp::Algorithm> algorithmNamed(QStringView name) {
    if (name.compare(u"SHA1", Qt::CaseInsensitive) == 0)
        return totp::Algorithm::sha1;
    if (name.compare(u"SHA256", Qt::CaseInsensitive) == 0)
        return totp::Algorithm::sha256;
    if (name.compare(u"SHA512", Qt::CaseInsensitive) == 0)
        return totp::Algorithm::sha512;
    return std::nullopt;
}

// Reads one "name=value" of the query into `auth`; false when the value is not acceptable. Only
// the first of repeated names counts.
struct Seen {
    bool secret = false;
    bool issuer = false;
    bool algorithm = false;
    bool digits = false;
    bool period = false;
};

// A repeated name fails its branch's Seen test, matches no other branch and ends in true, just as
// an unknown name does, so its value is not even checked. "digits=6&digits=99" gives 6, while
// "digits=99&digits=6" is refused at the first item.
bool readParameter(QStringView name, QStringView value, OtpAuth &auth, Seen &seen) {
    const auto is = [&name](QStringView wanted) {
        return name.compare(wanted, Qt::CaseInsensitive) == 0;
    };
    if (is(u"secret") && !seen.secret) {
        seen.secret = true;
        std::optional<QString> text = percentDecoded(value);
        if (!text)
            return false;
        std::optional<SecretKey> secret = base32::decode(*text);
        // Wiped before the result is looked at, so that a secret that does not decode is cleared
        // as well.
        wipe(*text);
        if (!secret || secret->empty())
            return false;
        auth.secret = std::move(*secret);
    } else if (is(u"issuer") && !seen.issuer) {
        seen.issuer = true;
        // Replaces an issuer that parse() took from the label, since the query is read after it.
        auth.issuer = decodedText(value);
    } else if (is(u"algorithm") && !seen.algorithm) {
        seen.algorithm = true;
        const std::optional<totp::Algorithm> algorithm = algorithmNamed(value);
        if (!algorithm)
            return false;
        auth.algorithm = *algorithm;
    } else if (is(u"digits") && !seen.digits) {
        seen.digits = true;
        const std::optional<int> digits = number(value);
        if (!digits || *digits < minDigits || *digits > maxDigits)
            return false;
        auth.digits = *digits;
    } else if (is(u"period") && !seen.period) {
        seen.period = true;
        const std::optional<int> period = number(value);
        if (!period || *period < 1)
            return false;
        auth.period = *period;
    }
    return true;
}

} // namespace

std::optional<OtpAuth> parse(QStringView uri) {
    QStringView rest = uri.trimmed();
    if (!rest.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    rest = rest.mid(scheme.size());
    // The fragment goes first, so that a "/" or "?" inside it cannot be taken for a separator.
    if (const qsizetype fragment = rest.indexOf(u'#'); fragment >= 0)
        rest = rest.left(fragment);
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0 || rest.left(slash).compare(u"totp", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    rest = rest.mid(slash + 1);
    const qsizetype question = rest.indexOf(u'?');
    const QStringView label = question < 0 ? rest : rest.left(question);
    const QStringView query = question < 0 ? QStringView() : rest.mid(question + 1);

    OtpAuth auth;
    // Decoded before the colon is searched, so an escaped one separates too: "Acme%3Ajo" gives
    // issuer "Acme" and account "jo".
    const QString labelText = decodedText(label);
    if (const qsizetype colon = labelText.indexOf(u':'); colon >= 0) {
        auth.issuer = labelText.left(colon).trimmed();
        auth.account = labelText.mid(colon + 1).trimmed();
    } else {
        auth.account = labelText.trimmed();
    }
    Seen seen;
    for (const QStringView item : query.tokenize(QChar(u'&'))) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView name = equals < 0 ? item : item.left(equals);
        const QStringView value = equals < 0 ? QStringView() : item.mid(equals + 1);
        if (!readParameter(name, value, auth, seen))
            return std::nullopt;
    }
    // Seen is enough here: a secret that was met but not accepted has already returned from the
    // loop.
    if (!seen.secret)
        return std::nullopt;
    return auth;
}

std::optional<QString> normalize(QStringView input, QStringView label) {
    const QStringView text = input.trimmed();
    if (text.isEmpty())
        return QString();
    // Tested without the slashes, so a malformed URI is refused by parse() and not tried as
    // Base32.
    if (text.startsWith(u"otpauth:", Qt::CaseInsensitive))
        return parse(text) ? std::optional(text.toString()) : std::nullopt;
    std::optional<QString> plain = base32::normalize(text);
    if (!plain || plain->isEmpty())
        return std::nullopt;
    // Escaping keeps a "?", "#" or "/" in the label from ending it early when parse() reads the
    // URI back.
    const QString encodedLabel = QString::fromLatin1(QUrl::toPercentEncoding(label.toString()));
    const QStringView prefix = u"otpauth://totp/";
    const QStringView secret = u"?secret=";
    QString uri;
    // With the full size reserved, the appends do not reallocate, which would leave part of the
    // secret in a freed buffer.
    uri.reserve(prefix.size() + encodedLabel.size() + secret.size() + plain->size());
    uri.append(prefix).append(encodedLabel).append(secret).append(*plain);
    wipe(*plain);
    return uri;
}

} // namespace sepal::otpauth
