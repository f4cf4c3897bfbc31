/*
 * Reads and writes plain text on the application's clipboard; text() gives nullopt when there is
 * no text to read, which keeps that apart from an empty text.
 */
#include "ui/shell/toolkit_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace sepal {

std::optional<QString> ToolkitClipboard::text() const {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText()) {
        return std::nullopt;
    }
    return data->text();
}

void ToolkitClipboard::setText(const QString &text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace sepal
