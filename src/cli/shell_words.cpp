/*
 * Splits a line in one pass over its characters, with the open quote and a word flag as its only
 * state.
 */
#include "shell_words.h"

#include "cli_error.h"

namespace sepal::cli {

QStringList shellWords(const QString &line) {
    QStringList words;
    QString word;
    // Kept apart from the word's text so that '' yields an empty word instead of none.
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            else
                word += c;
        } else if (quote == u'"') {
            // Before any other character the backslash stays: "a\n" in quotes keeps both signs.
            if (c == u'"')
                quote = QChar();
            else if (c == u'\\' && i + 1 < line.size() &&
                     (line[i + 1] == u'"' || line[i + 1] == u'\\'))
                word += line[++i];
            else
                word += c;
        } else if (c == u' ' || c == u'\t') {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else {
            inWord = true;
            // A quote may open inside a word: a'b c'd is the one word "ab cd". A backslash that
            // ends the line is kept as itself.
            if (c == u'\'' || c == u'"')
                quote = c;
            else if (c == u'\\' && i + 1 < line.size())
                word += line[++i];
            else
                word += c;
        }
    }
    if (!quote.isNull())
        throw usageError(QStringLiteral("a quote is left open"));
    if (inWord)
        words.append(word);
    return words;
}

} // namespace sepal::cli
