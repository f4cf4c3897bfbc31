#include "importer.h"

#include <utility>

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

} // namespace

QList<QStringList> parseCsv(QStringView text) {
    return CsvReader().read(text);
}

} // namespace sepal
