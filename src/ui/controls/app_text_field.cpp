/*
 * Puts a one-line or a growing multi-line toolkit editor inside a frame that this widget paints.
 * The constructor chooses the editor for good, so exactly one of _line and _multi is set, and
 * shared code branches on that or goes through editor(). An event filter on the editor reports
 * focus changes for the ring and, in a field created obscured, takes over copy, cut and the
 * context menu. That protection hangs on _secret, which stays set when the text is revealed, while
 * _options.obscure follows setObscured().
 */
#include "ui/controls/app_text_field.h"

#include "ui/controls/box_painter.h"
#include "ui/controls/icons.h"
#include "ui/shell/theme.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QtMath>

namespace sepal {

namespace {
constexpr int prefixIconSize = 16;
// Above and below the lines of a taller field, so that its first line sits where a one-line
// field's text does.
constexpr int multiLinePadding = 7;
// How far inside its edge a line edit starts its text; a taller field's lines start there too.
constexpr int lineEditTextInset = 2;

// setViewportMargins() is protected in the toolkit, so calling it takes a subclass.
class MultiLineEdit : public QPlainTextEdit {
public:
    explicit MultiLineEdit(QWidget *parent) : QPlainTextEdit(parent) {
        setViewportMargins(lineEditTextInset, 0, 0, 0);
    }
};
} // namespace

AppTextField::AppTextField(const TextFieldOptions &options, QWidget *parent)
    : QWidget(parent), _options(options), _row(new QHBoxLayout(this)) {
    // `obscure` wins over maxLines, because only a line edit can mask its text.
    const bool multiLine = options.maxLines > 1 && !options.obscure;
    _row->setContentsMargins(tokens::space10, 0, tokens::space4, 0);
    _row->setSpacing(tokens::space6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QFont font =
        options.monospace ? monospaceFont(tokens::textBody) : uiFont(tokens::textBody);

    if (!options.prefixIcon.isEmpty()) {
        auto *prefix = new QLabel(this);
        prefix->setObjectName(QStringLiteral("prefix"));
        prefix->setFixedSize(prefixIconSize, prefixIconSize);
        _row->addWidget(prefix, 0, multiLine ? Qt::AlignTop : Qt::AlignVCenter);
    }

    QWidget *editor = nullptr;
    if (multiLine) {
        _multi = new MultiLineEdit(this);
        _multi->setFrameShape(QFrame::NoFrame);
        _multi->setPlaceholderText(options.hint);
        // Tab moves on to the next control instead of being typed into the text.
        _multi->setTabChangesFocus(true);
        _multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _multi->viewport()->setAutoFillBackground(false);
        // With the document's own margin gone, the row's padding and the viewport inset alone
        // decide where the text starts.
        _multi->document()->setDocumentMargin(0);
        connect(_multi, &QPlainTextEdit::textChanged, this, [this] {
            fitLines();
            emit textEdited(_multi->toPlainText());
        });
        _row->setContentsMargins(tokens::space10, multiLinePadding, tokens::space4,
                                 multiLinePadding);
        editor = _multi;
    } else {
        _line = new QLineEdit(this);
        _line->setFrame(false);
        _line->setPlaceholderText(options.hint);
        connect(_line, &QLineEdit::textEdited, this, &AppTextField::textEdited);
        connect(_line, &QLineEdit::returnPressed, this, [this] { emit submitted(_line->text()); });
        // The validator turns away typed characters other than digits. Its pattern accepts every
        // length from 0 up, for example [0-9]{0,6}, so the field can be emptied, and Enter is
        // reported for a partly typed number too; a line edit holds Enter back while its validator
        // is not satisfied.
        if (options.digitsOnlyMaxLength > 0) {
            _line->setMaxLength(options.digitsOnlyMaxLength);
            _line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(options.digitsOnlyMaxLength)),
                _line));
        }
        editor = _line;
        if (options.obscure)
            keepSecretOutOfClipboards();
    }
    editor->setFont(font);
    editor->setAccessibleName(options.hint);
    editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    editor->setAutoFillBackground(false);
    editor->installEventFilter(this);
    _row->addWidget(editor, 1);
    // Focus given to the field goes on to the editor, which is also how a label whose buddy is
    // this field reaches it.
    setFocusProxy(editor);
    setObscured(options.obscure);
    applyTextColors();
    // Comes after the editor has its font, since fitLines() measures with it.
    if (multiLine)
        fitLines();
    else
        setFixedHeight(lineHeight);
}

QString AppTextField::text() const {
    return _line ? _line->text() : _multi->toPlainText();
}

void AppTextField::setText(const QString &text) {
    if (_line)
        _line->setText(text);
    else
        _multi->setPlainText(text);
}

void AppTextField::setObscured(bool obscure) {
    _options.obscure = obscure;
    // No correction or suggestions anywhere; an obscured field is also kept out of input
    // method learning.
    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    if (obscure)
        hints |= Qt::ImhSensitiveData | Qt::ImhHiddenText;
    if (_options.digitsOnlyMaxLength > 0)
        hints |= Qt::ImhDigitsOnly;
    if (_line) {
        _line->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
        _line->setInputMethodHints(hints);
    } else {
        _multi->setInputMethodHints(hints);
    }
}

void AppTextField::setSuffix(QWidget *suffix) {
    // Passing the current suffix again must end here, or the delete below would destroy the very
    // widget to be shown.
    if (_suffix == suffix)
        return;
    delete _suffix;
    _suffix = suffix;
    if (_suffix) {
        _suffix->setParent(this);
        _row->addWidget(_suffix, 0, Qt::AlignVCenter);
        // A widget is hidden by setParent(), so it has to be shown again explicitly.
        _suffix->show();
    }
}

// `label` must not be null. Its text is read once, at this call; the hint moves from being the
// name to being the description.
void AppTextField::setLabel(QLabel *label) {
    label->setBuddy(this);
    editor()->setAccessibleName(label->text());
    editor()->setAccessibleDescription(_options.hint);
}

QWidget *AppTextField::editor() const {
    return _line ? static_cast<QWidget *>(_line) : static_cast<QWidget *>(_multi);
}

void AppTextField::focusEditor() {
    editor()->setFocus(Qt::OtherFocusReason);
}

bool AppTextField::hasEditorFocus() const {
    return editor()->hasFocus();
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched != editor())
        return QWidget::eventFilter(watched, event);
    // The ring is painted by this widget while the focus belongs to the editor, so the editor's
    // own repaint would not update it.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    // Returning true keeps the event from the line edit, so its built-in copy, cut or menu does
    // not run as well.
    if (_secret && handleSecretEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void AppTextField::keepSecretOutOfClipboards() {
    _secret = true;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    // A revealed line edit hands every mouse or keyboard selection to the X11 selection, which
    // clipboard managers record. Taking it back at once leaves them nothing to read.
    connect(clipboard, &QClipboard::selectionChanged, this, [this, clipboard] {
        // The selection is cleared only if this application owns it and it equals the text
        // selected here, so one made elsewhere with other text is left alone. Clearing raises this
        // signal again, but the emptied selection no longer matches, which ends the loop.
        if (_line->hasSelectedText() && clipboard->ownsSelection() &&
            clipboard->text(QClipboard::Selection) == _line->selectedText())
            clipboard->clear(QClipboard::Selection);
    });
}

// Without the guard's hook nothing is copied, so nothing is cut either: the text stays.
bool AppTextField::canCopySecret(bool cut) const {
    // A read-only field can still copy; only a cut needs it to be editable.
    return _options.secretCopy && _line->hasSelectedText() && (!cut || !_line->isReadOnly());
}

void AppTextField::copySecretSelection(bool cut) {
    // Checked again at this point because a menu entry may be chosen after the selection it was
    // enabled for has gone.
    if (!canCopySecret(cut))
        return;
    // The text is handed over before del() removes the selection.
    _options.secretCopy(_line->selectedText());
    if (cut)
        _line->del();
}

bool AppTextField::handleSecretEvent(QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        const bool cut = key->matches(QKeySequence::Cut);
        if (copy || cut)
            copySecretSelection(cut);
        // Copy and cut keys count as handled even when nothing could be copied; passed on, they
        // would reach the line edit's own clipboard code.
        return copy || cut;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        QMenu *menu = _line->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The line edit's own Copy and Cut carry their shortcut after a tab in their text.
        for (QAction *action : menu->actions())
            for (const bool cut : {false, true})
                if (action->text().endsWith(
                        u'\t' + QKeySequence(cut ? QKeySequence::Cut : QKeySequence::Copy)
                                    .toString(QKeySequence::NativeText))) {
                    // Drops the toolkit's own handler, which would otherwise still put the text on
                    // the clipboard when the entry is chosen. The entry is then enabled by the
                    // same test that the keys go through.
                    action->disconnect();
                    action->setEnabled(canCopySecret(cut));
                    connect(action, &QAction::triggered, this,
                            [this, cut] { copySecretSelection(cut); });
                }
        // Not exec(): the field may go (a lock) while the menu is open.
        menu->popup(menuEvent->globalPos());
        return true;
    }
    return false;
}

void AppTextField::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Autofocus belongs to the first showing only; a field that is hidden and shown again does not
    // pull the focus back.
    if (!_shownOnce) {
        _shownOnce = true;
        if (_options.autofocus)
            focusEditor();
    }
}

void AppTextField::changeEvent(QEvent *event) {
    // The prefix icon is a pixmap with its colour drawn in, so a new theme needs a new pixmap.
    if (event->type() == QEvent::PaletteChange)
        applyTextColors();
    QWidget::changeEvent(event);
}

void AppTextField::applyTextColors() {
    if (auto *prefix = findChild<QLabel *>(QStringLiteral("prefix")))
        prefix->setPixmap(iconPixmap(_options.prefixIcon, AppColors::of(this).textFaint,
                                     prefixIconSize, devicePixelRatioF()));
}

void AppTextField::fitLines() {
    // A laid-out line is as high as the font's spacing rounded up, not down.
    const int line = qCeil(QFontMetricsF(_multi->font()).lineSpacing());
    int lines = 0;
    // Each paragraph counts its wrapped lines, and at least one even when it is empty or not laid
    // out yet: a paragraph wrapped onto two lines and an empty one make 3.
    for (QTextBlock block = _multi->document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = qBound(1, lines, _options.maxLines);
    // Three lines of 18 give 54 + 15 = 69. A single line of 16 would give 31 and is raised to the
    // 32 of a one-line field. Text beyond maxLines no longer adds height and scrolls instead.
    setFixedHeight(qMax(lineHeight, lines * line + 15));
}

void AppTextField::paintEvent(QPaintEvent *) {
    const AppColors colors = AppColors::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), {.fill = colors.surface, .radius = tokens::controlRadius});
    // The focus shows as the 2 px `accent` ring of every control: well over 3:1 against
    // `surface` in both themes, where a thin `textFaint` line was not.
    if (hasEditorFocus())
        paintRing(painter, rect(), colors.accent, tokens::controlRadius);
}

} // namespace sepal
