/*
 * Generates repeatable logins from a seed and stores them as a vault through the real controller.
 * realisticEntries runs one Generator over the whole list, and each login's times are laid out
 * between its creation and the fixed realisticNow, so the result does not depend on the day it is
 * run. writeRealisticVault hands the same clock and the caller's KDF parameters to the controller,
 * then waits for each of its tasks in turn.
 */
#include "realistic_vault.h"

#include "await_task.h"
#include "core/vault_controller.h"

#include <QRandomGenerator>

#include <array>

namespace sepal::bench {

namespace {

constexpr qint64 usecsPerYear = 365 * usecsPerDay;

// Services people keep logins for, Indonesian ones among them.
constexpr std::array services = {
    u"Google",   u"Tokopedia",  u"Shopee",    u"Gojek",   u"Grab",      u"Bukalapak", u"GitHub",
    u"GitLab",   u"Facebook",   u"Instagram", u"Twitter", u"LinkedIn",  u"Netflix",   u"Spotify",
    u"Amazon",   u"Apple",      u"Microsoft", u"Dropbox", u"BCA",       u"Mandiri",   u"BRI",
    u"BNI",      u"Jenius",     u"OVO",       u"DANA",    u"Traveloka", u"Tiket.com", u"Zoom",
    u"Slack",    u"Discord",    u"Steam",     u"PayPal",  u"Wikipedia", u"Reddit",    u"Telkomsel",
    u"IndiHome", u"PLN Mobile", u"BPJS",      u"Canva",   u"Figma",     u"Notion",    u"Trello",
};

// Titles beyond ASCII: accents, other scripts, an emoji outside the basic plane.
constexpr std::array foreignTitles = {
    u"Café Müller",  u"Ünïversität Wien",  u"Šparkasse Brno",       u"Łódź Miejski",
    u"東京ガス",     u"Кошелёк Яндекс",    u"Ελληνικά Ταχυδρομεία", u"İş Bankası",
    u"Ärzte-Portal", u"Crème brûlée Club", u"😀 Arisan Keluarga",    u"Ñandú Tienda",
};

constexpr std::array qualifiers = {u"", u"", u"", u" kantor", u" pribadi", u" (lama)", u" 2"};

constexpr std::array firstNames = {u"budi",  u"siti", u"agus", u"dewi",   u"rizky",
                                   u"putri", u"eko",  u"ayu",  u"hendra", u"wulan"};

constexpr std::array noteWords = {
    u"kode",  u"pemulihan", u"pertanyaan", u"keamanan", u"nomor",  u"rekening", u"PIN",
    u"kartu", u"cadangan",  u"akun",       u"lama",     u"dibuat", u"untuk",    u"kantor",
    u"rumah", u"jangan",    u"lupa",       u"ganti",    u"setiap", u"tahun",    u"é",
    u"Grüße", u"数据",      u"server",     u"VPN",      u"SSH",    u"alamat",   u"email",
};

// One random stream feeds every field, so the order and number of draws are part of the result: a
// draw added, dropped or moved changes all that follows for the same seed.
class Generator {
public:
    explicit Generator(quint32 seed) : _random(seed) {}

    Entry entry(const DateTime &now) {
        Entry entry;
        // Sixteen hex digits padded with zeros, so 255 becomes 00000000000000ff. Taken from the
        // seeded stream, so ids repeat with the seed too.
        entry.id = QStringLiteral("%1").arg(_random.generate64(), 16, 16, QChar(u'0'));
        const bool foreign = _random.bounded(10) == 0;
        // Drawn even when the title is a foreign one, since the URL is built from it.
        const QString service = pick(services);
        entry.title = foreign ? pick(foreignTitles) : service + pick(qualifiers);
        entry.username =
            _random.bounded(5) == 0
                ? pick(firstNames) + QString::number(_random.bounded(1000))
                : pick(firstNames) + u'.' + pick(firstNames) + QStringLiteral("@mail.example");
        entry.password = password();
        entry.url = _random.bounded(10) == 0
                        ? QString()
                        : QStringLiteral("https://www.%1.example/login")
                              .arg(service.toLower().remove(u' ').remove(u'.'));
        entry.notes = notes();
        entry.favorite = _random.bounded(12) == 0;
        // One login in twenty gets a count: a third of those 0, the others 1 to 49,999.
        if (_random.bounded(20) == 0)
            entry.breachCount = _random.bounded(3) == 0 ? 0 : int(_random.bounded(1, 50'000));

        // created, then up to five password changes, then maybe a later edit of other fields.
        const qint64 created = now.usecsSinceEpoch() - qint64(_random.bounded(8.0) * usecsPerYear);
        entry.createdAt = DateTime::fromUsecsSinceEpoch(created);
        qint64 at = created;
        QString current = entry.password;
        const int changes = int(_random.bounded(6));
        for (int i = 0; i < changes; ++i) {
            // Each step covers at most half of the time left, so the changes stay in order and
            // never pass `now`. With 8 years left, a draw of 0.5 moves 2 years on; with the 6 then
            // left, the same draw moves 1.5.
            at += qint64(_random.bounded(1.0) * double(now.usecsSinceEpoch() - at) / 2);
            // Prepending keeps the newest first. The time stored is when this password was
            // replaced, not when it was set.
            entry.history.prepend(
                {.password = current, .changedAt = DateTime::fromUsecsSinceEpoch(at)});
            current = password();
        }
        // The password drawn first is by now the oldest in the history, unless there were no
        // changes; then it stays current and `at` is still the creation time.
        entry.password = current;
        entry.passwordChangedAt = DateTime::fromUsecsSinceEpoch(at);
        entry.updatedAt = DateTime::fromUsecsSinceEpoch(
            at + qint64(_random.bounded(1.0) * double(now.usecsSinceEpoch() - at) / 4));
        return entry;
    }

private:
    template <typename List> QString pick(const List &list) {
        return QString::fromUtf16(list[_random.bounded(int(list.size()))]);
    }

    // Mostly random, now and then one seen before (reused), rarely a weak one.
    QString password() {
        // The check for an empty list comes first because there is no index to draw from it.
        // Passwords in the histories count as used too.
        if (!_used.isEmpty() && _random.bounded(10) == 0)
            return _used[_random.bounded(int(_used.size()))];
        if (_random.bounded(25) == 0)
            return pick(firstNames) + QString::number(_random.bounded(100));
        // Leaves out characters that are easily confused: l, o, I, O, 0 and 1.
        static const QString alphabet =
            QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!@#$%&*-_=+?");
        QString text;
        const int length = int(_random.bounded(12, 33));
        for (int i = 0; i < length; ++i)
            text += alphabet[_random.bounded(int(alphabet.size()))];
        // Only the first 500 random passwords are kept for reuse; weak ones never join them.
        if (_used.size() < 500)
            _used.append(text);
        return text;
    }

    // 70 % none, 25 % a line or two, 5 % a long text of 1 to 4 KB over many lines.
    QString notes() {
        const int kind = int(_random.bounded(100));
        if (kind < 70)
            return {};
        const int bytes =
            kind < 95 ? int(_random.bounded(20, 160)) : int(_random.bounded(1000, 4000));
        // Length is counted in UTF-16 units and the last word may overshoot it; the trim takes off
        // the final separator.
        QString text;
        while (text.size() < bytes) {
            text += pick(noteWords);
            text += _random.bounded(12) == 0 ? u'\n' : u' ';
        }
        return text.trimmed();
    }

    QRandomGenerator _random;
    QStringList _used;
};

} // namespace

QString realisticPassword() {
    return QStringLiteral("Kebun-Teh-Pagi-27-Hujan");
}

DateTime realisticNow() {
    // 2026-03-01 12:00 UTC
    return DateTime::fromUsecsSinceEpoch(1'772'366'400'000'000LL);
}

// A shorter list is the start of a longer one with the same seed: the first 1,000 of 10,000 equal
// a list of 1,000.
QList<Entry> realisticEntries(int count, quint32 seed) {
    Generator generator(seed);
    QList<Entry> entries;
    entries.reserve(count);
    const DateTime now = realisticNow();
    for (int i = 0; i < count; ++i)
        entries.append(generator.entry(now));
    return entries;
}

KdfParams realKdf() {
    return KdfParams::generate();
}

KdfParams tinyKdf() {
    return {.memoryKiB = 64, .iterations = 1, .parallelism = 1, .salt = randomBytes(16)};
}

// The entries use the default seed, so a caller can get the same logins again from
// realisticEntries(count), as for a KeePass copy.
void writeRealisticVault(const QString &directory, int count, const KdfParams &kdf) {
    VaultController controller(VaultControllerOptions{
        .store = VaultStore([directory] { return directory; }),
        .clock = realisticNow,
        .kdfFactory = [kdf] { return kdf; },
        .clearClipboard = [] {},
    });
    test::awaitTask(controller.init());
    test::awaitTask(controller.create(realisticPassword()));
    test::awaitTask(controller.addAll(realisticEntries(count)));
}

} // namespace sepal::bench
