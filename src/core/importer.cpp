#include "importer.h"

#include "crypto.h"

#include <QSet>

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace sepal {

namespace {

class CsvReader {
public:
    QList<QStringList> read(QStringView text) {
        if (text.startsWith(QChar(0xFEFF)))
            text = text.sliced(1);
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size) {
            if (_inQuotes) {
                const qsizetype quote = text.indexOf(u'"', i);
                if (quote < 0) {
                    _buffer += text.sliced(i);
                    break;
                }
                _buffer += text.sliced(i, quote - i);
                if (quote + 1 < size && text[quote + 1] == u'"') {
                    _buffer += u'"';
                    i = quote + 2;
                } else {
                    _inQuotes = false;
                    i = quote + 1;
                }
                continue;
            }
            const qsizetype start = i;
            while (i < size && !isSpecial(text[i]))
                ++i;
            _buffer += text.sliced(start, i - start);
            if (i == size)
                break;
            const QChar c = text[i++];
            if (c == u'"') {
                _inQuotes = true;
            } else if (c == u',') {
                _row.append(std::exchange(_buffer, QString()));
            } else {
                if (c == u'\r' && i < size && text[i] == u'\n')
                    ++i;
                endRow();
            }
        }
        if (!_buffer.isEmpty() || !_row.isEmpty())
            endRow();
        return std::move(_rows);
    }

private:
    static bool isSpecial(QChar c) { return c == u'"' || c == u',' || c == u'\n' || c == u'\r'; }

    void endRow() {
        _row.append(std::exchange(_buffer, QString()));
        QStringList row = std::exchange(_row, QStringList());
        if (row.size() == 1 && row.front().isEmpty())
            return;
        _rows.append(std::move(row));
    }

    QList<QStringList> _rows;
    QStringList _row;
    QString _buffer;
    bool _inQuotes = false;
};

// Header names accepted for each kind of value, most preferred first.
const std::initializer_list<QLatin1StringView> titleNames{"name"_L1, "title"_L1, "login_name"_L1};
const std::initializer_list<QLatin1StringView> urlNames{"url"_L1, "login_uri"_L1, "website"_L1};
const std::initializer_list<QLatin1StringView> usernameNames{"username"_L1, "login_username"_L1,
                                                             "user"_L1};
const std::initializer_list<QLatin1StringView> passwordNames{"password"_L1, "login_password"_L1};
const std::initializer_list<QLatin1StringView> notesNames{"note"_L1, "notes"_L1, "extra"_L1,
                                                          "comment"_L1};

qsizetype findColumn(const QStringList &header, std::initializer_list<QLatin1StringView> names) {
    for (const QLatin1StringView name : names) {
        const qsizetype column = header.indexOf(name);
        if (column >= 0)
            return column;
    }
    return -1;
}

QString fieldAt(const QStringList &row, qsizetype column) {
    return column >= 0 && column < row.size() ? row[column] : QString();
}

// Two logins are the same when site, user (ignoring case) and the exact password agree.
QString loginKey(const QString &url, const QString &username, const QString &password) {
    return Entry::domainOf(url).toLower() + QChar(0) + username.toLower() + QChar(0) + password;
}

} // namespace

QList<QStringList> parseCsv(QStringView text) {
    return CsvReader().read(text);
}

ImportPreview previewImport(QStringView text, const QList<Entry> &current, DateTime now) {
    const QList<QStringList> rows = parseCsv(text);
    if (rows.isEmpty())
        throw FormatError("Empty file");

    QStringList header;
    header.reserve(rows.front().size());
    for (const QString &name : rows.front())
        header.append(name.trimmed().toLower());
    const qsizetype passwordColumn = findColumn(header, passwordNames);
    if (passwordColumn < 0)
        throw FormatError("No password column");
    const qsizetype titleColumn = findColumn(header, titleNames);
    const qsizetype urlColumn = findColumn(header, urlNames);
    const qsizetype usernameColumn = findColumn(header, usernameNames);
    const qsizetype notesColumn = findColumn(header, notesNames);

    QSet<QString> known;
    known.reserve(current.size() + rows.size());
    for (const Entry &entry : current)
        known.insert(loginKey(entry.url, entry.username, entry.password));

    ImportPreview preview;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        const QString password = fieldAt(row, passwordColumn);
        if (password.isEmpty()) {
            ++preview.withoutPassword;
            continue;
        }
        const QString url = fieldAt(row, urlColumn).trimmed();
        const QString username = fieldAt(row, usernameColumn).trimmed();
        const qsizetype before = known.size();
        known.insert(loginKey(url, username, password));
        if (known.size() == before) {
            ++preview.duplicates;
            continue;
        }
        QString title = fieldAt(row, titleColumn).trimmed();
        if (title.isEmpty())
            title = Entry::domainOf(url);
        if (title.isEmpty())
            title = username;
        if (title.isEmpty())
            title = u"Tanpa nama"_s;
        preview.entries.append(Entry::create(title, username, password, url,
                                             fieldAt(row, notesColumn).trimmed(), now));
    }
    return preview;
}

} // namespace sepal
