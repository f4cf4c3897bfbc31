/*
 * Looks a password up in a breach service that is asked by hash prefix. pwnedCount hashes the
 * password, requests the range for the prefix and passes the answer to countInRange, which
 * searches it locally for the rest of the hash. Failures surface as NetworkError, so a result of 0
 * means that the answer was read and held no match, or a match with count 0.
 */
#include "breach.h"

#include "wipe.h"

#include <QCryptographicHash>

#include <limits>

namespace sepal {

namespace {

// Stricter than toLongLong, which would also take a sign: "+5" and "-1" are refused.
bool isDecimal(const QByteArray &text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

int readCount(const QByteArray &field) {
    const QByteArray text = field.trimmed();
    bool ok = false;
    const qint64 count = isDecimal(text) ? text.toLongLong(&ok, 10) : 0;
    // Catches text that is not decimal, numbers beyond qint64 and those that would not fit the int
    // returned.
    if (!ok || count > std::numeric_limits<int>::max()) {
        throw NetworkError("Unreadable count in the breach service's answer");
    }
    return int(count);
}

} // namespace

// Lines end with LF, CR or both; padding lines carry count 0 and match no real password.
int countInRange(const QByteArray &body, const QByteArray &suffix) {
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = start;
        while (end < body.size() && body[end] != '\n' && body[end] != '\r') {
            ++end;
        }
        const QByteArray line = body.mid(start, end - start);
        // Steps over one line-end character only. With CR LF the next round sees an empty line,
        // which has no colon and is skipped.
        start = end + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.indexOf(':', colon + 1) >= 0) {
            continue;
        }
        // The comparison is case-sensitive, which is why pwnedCount converts its hash to upper
        // case.
        if (line.first(colon) == suffix) {
            return readCount(line.sliced(colon + 1));
        }
    }
    return 0;
}

BreachLookup::BreachLookup(QString host, std::chrono::milliseconds stallTimeout,
                           std::chrono::milliseconds timeLimit)
    : _host(std::move(host)), _stallTimeout(stallTimeout), _timeLimit(timeLimit) {}

BreachLookup::~BreachLookup() = default;
BreachLookup::BreachLookup(BreachLookup &&) noexcept = default;
BreachLookup &BreachLookup::operator=(BreachLookup &&) noexcept = default;

QCoro::Task<int> BreachLookup::pwnedCount(QString password) {
    QByteArray utf8 = password.toUtf8();
    const auto wipeUtf8 = wipeOnExit(utf8);
    const QByteArray hash =
        QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex().toUpper();
    // The 40 hexadecimal digits split into 5 for the address and 35 that are only compared
    // locally.
    const QByteArray prefix = hash.first(5);
    const QByteArray suffix = hash.sliced(5);

    HttpRequest request{_host + QStringLiteral("/range/") + QString::fromLatin1(prefix),
                        {{QByteArrayLiteral("Add-Padding"), QByteArrayLiteral("true")},
                         {QByteArrayLiteral("User-Agent"), QByteArrayLiteral("sepal-windows")}},
                        // Aborts a connection that stops sending; without it a stalled check
                        // would never end.
                        _stallTimeout};
    const HttpAnswer answer = co_await _http.get(std::move(request), {maxAnswerBytes, _timeLimit});
    // Must throw rather than go on: an error page would hold no matching line and pass for a count
    // of 0.
    if (answer.status != 200) {
        throw NetworkError("HTTP " + std::to_string(answer.status));
    }
    co_return countInRange(answer.body, suffix);
}

} // namespace sepal
