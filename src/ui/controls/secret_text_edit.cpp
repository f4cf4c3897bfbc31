#include "ui/controls/secret_text_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace sepal {

SecretTextEdit::SecretTextEdit(QWidget *parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
}

// Every way the toolkit copies a selection (the clipboard, the X11 selection, dragging) asks for
// this data: a secret gives none.
QMimeData *SecretTextEdit::createMimeDataFromSelection() const {
    if (_onCopy)
        return new QMimeData;
    return QTextEdit::createMimeDataFromSelection();
}

void SecretTextEdit::copySelection() {
    // The text cursor joins lines with the paragraph separator; the clipboard gets plain lines.
    const QString selected = textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    if (!selected.isEmpty() && _onCopy)
        _onCopy(selected);
}

void SecretTextEdit::keyPressEvent(QKeyEvent *event) {
    if (_onCopy && event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void SecretTextEdit::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (_onCopy)
        if (auto *copy = menu->findChild<QAction *>(QStringLiteral("edit-copy"))) {
            copy->disconnect();
            connect(copy, &QAction::triggered, this, &SecretTextEdit::copySelection);
        }
    // Not exec(): the view may go (a lock) while the menu is open.
    menu->popup(event->globalPos());
}

} // namespace sepal
