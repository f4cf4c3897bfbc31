/*
 * Opens a dialog in which an entry is created or edited, and hands the result back to the awaiting
 * caller. showEntryEditor() puts the form into an overlay and suspends until that ends; the form
 * fills its fields from the given entry, if there is one. Each later change of a flag or a watched
 * field ends in refresh(), which sets the controls from the current state. Saving builds a new
 * Entry value from the fields and finishes the overlay with it, so nothing is stored here.
 */
#include "ui/screens/entry_editor.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/copy_confirmed.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/form_rows.h"
#include "ui/controls/overlay.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/shell/platform.h"

#include "core/otpauth.h"
#include "core/password_tools.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace sepal {

namespace {

constexpr int dialogWidth = 460;
constexpr int fieldGap = tokens::space14;

// The form of the dialog; it lives in the dialog's card and goes with it.
class EntryEditorForm : public QWidget {
public:
    // Builds the controls from top to bottom, since the order of the calls is the order in the
    // column. Filling the fields, connecting the handlers and the first refresh() come last,
    // because they need the controls to exist.
    EntryEditorForm(DialogOverlay *dialog, std::optional<Entry> entry, Clock clock)
        : QWidget(dialog->card()), _dialog(dialog), _entry(std::move(entry)),
          _clock(std::move(clock)) {
        setObjectName(QStringLiteral("entryEditor"));
        _column = new QVBoxLayout(this);
        _column->setContentsMargins(0, 0, 0, 0);
        _column->setSpacing(0);

        auto *heading = new QHBoxLayout;
        auto *title =
            new ThemedLabel(_entry ? QStringLiteral("Edit entri") : QStringLiteral("Entri baru"),
                            &AppColors::text, tokens::textSection, this, QFont::DemiBold);
        title->setObjectName(QStringLiteral("heading"));
        _star = new AppIconButton(QStringLiteral("star"), QString(), 30, this);
        _star->setObjectName(QStringLiteral("favorite"));
        QObject::connect(_star, &QAbstractButton::clicked, _star, [this] {
            _favorite = !_favorite;
            refresh();
        });
        heading->addWidget(title, 1, Qt::AlignVCenter);
        heading->addWidget(_star, 0, Qt::AlignVCenter);
        _column->addLayout(heading);
        _column->addSpacing(tokens::space12);

        TextFieldOptions name = options(QStringLiteral("mis. Gmail, BCA, GitHub"));
        // Only a new entry starts with the cursor in the name; when editing, the field does not
        // ask for the focus.
        name.autofocus = !_entry;
        _title = addField(QStringLiteral("Nama"), QStringLiteral("title"), name);
        _username = addField(QStringLiteral("Username / email"), QStringLiteral("username"),
                             options(QStringLiteral("nama@email.com")));
        TextFieldOptions secret = options(QString());
        secret.obscure = true;
        secret.monospace = true;
        secret.secretCopy = [this](const QString &selected) {
            copyConfirmed(
                this, selected,
                QStringLiteral("Password disalin · dihapus dari clipboard dalam 30 detik"));
        };
        _password = addField(QStringLiteral("Password"), QStringLiteral("password"), secret);
        // Both buttons sit in one widget, because the field is given a single suffix.
        auto *tools = new QWidget(_password);
        auto *toolRow = new QHBoxLayout(tools);
        toolRow->setContentsMargins(0, 0, 0, 0);
        toolRow->setSpacing(0);
        _reveal = new AppIconButton(QStringLiteral("eye"), QString(), 26, tools);
        _reveal->setObjectName(QStringLiteral("reveal"));
        QObject::connect(_reveal, &QAbstractButton::clicked, _reveal,
                         [this] { setShown(!_shown); });
        auto *generate = new AppIconButton(QStringLiteral("sparkles"),
                                           QStringLiteral("Buat password kuat"), 26, tools);
        generate->setObjectName(QStringLiteral("generate"));
        QObject::connect(generate, &QAbstractButton::clicked, generate,
                         [this] { generateStrong(); });
        toolRow->addWidget(_reveal);
        toolRow->addWidget(generate);
        _password->setSuffix(tools);
        _meter = new StrengthMeter(this);
        _column->addSpacing(tokens::space8);
        _column->addWidget(_meter);
        addTotpField();
        _url = addField(QStringLiteral("Website"), QStringLiteral("url"),
                        options(QStringLiteral("https://")));
        TextFieldOptions notes = options(QStringLiteral("Opsional"));
        notes.maxLines = 4;
        _notes = addField(QStringLiteral("Catatan"), QStringLiteral("notes"), notes);

        auto *cancel = new AppButton(QStringLiteral("Batal"), ButtonKind::ghost, this);
        // The button holds the dialog weakly, so a click that arrives after the dialog is
        // destroyed does nothing.
        QPointer<DialogOverlay> guard = dialog;
        QObject::connect(cancel, &QAbstractButton::clicked, cancel, [guard] {
            if (guard)
                guard->dismiss();
        });
        _saveButton = new AppButton(QStringLiteral("Simpan"), ButtonKind::primary, this);
        connect(_saveButton, &AppButton::clicked, this, [this] { save(); });
        form_rows::addButtonRow(_column, {cancel, _saveButton}, tokens::space24);

        // Done before the edit handlers are connected; the one refresh() at the end of the
        // constructor brings the star, the meter, the error line and the save button in line with
        // the loaded values.
        if (_entry) {
            _title->setText(_entry->title);
            _username->setText(_entry->username);
            _password->setText(_entry->password);
            _url->setText(_entry->url);
            _notes->setText(_entry->notes);
            _totp->setText(_entry->totp);
            _favorite = _entry->favorite;
        }
        connect(_title, &AppTextField::textEdited, this, [this] { refresh(); });
        connect(_password, &AppTextField::textEdited, this, [this] { refresh(); });
        connect(_totp, &AppTextField::textEdited, this, [this] { refresh(); });
        // Enter in a one-line field saves, as the default button of a dialog does; with an empty
        // name it is ignored like the shortcuts.
        for (AppTextField *field : {_title, _username, _password, _totp, _url})
            connect(field, &AppTextField::submitted, this, [this] { save(); });
        for (const QKeySequence &keys :
             {primaryShortcut(Qt::Key_S), primaryShortcut(Qt::Key_Return),
              primaryShortcut(Qt::Key_Enter)}) {
            // Attached to the dialog and not to the form, so the keys work while the focus is on
            // the dialog or on any widget inside it. The connection is bound to the form and ends
            // with it.
            auto *shortcut = new QShortcut(keys, dialog);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] { save(); });
        }
        refresh();
    }

protected:
    void changeEvent(QEvent *event) override {
        QWidget::changeEvent(event);
        // The filled star carries a colour of the theme in force.
        if (event->type() == QEvent::PaletteChange)
            refresh();
    }

private:
    static TextFieldOptions options(const QString &hint) {
        TextFieldOptions options;
        options.hint = hint;
        return options;
    }

    AppTextField *addField(const QString &label, const QString &name,
                           const TextFieldOptions &options) {
        // The heading and the space below it are the column's first two items. The first field
        // therefore finds a count of 2 and gets no gap above it; the later ones find more and get
        // fieldGap. Another item put before the first field would need a new limit here.
        return form_rows::addField(_column, this, label, name, options,
                                   _column->count() > 2 ? fieldGap : 0);
    }

    void addTotpField() {
        // The local variable hides the static function of the same name, hence the qualified call.
        TextFieldOptions options =
            EntryEditorForm::options(QStringLiteral("otpauth://… atau kunci rahasia"));
        options.obscure = true;
        options.monospace = true;
        _totp = addField(QStringLiteral("Kode 2FA (TOTP)"), QStringLiteral("totp"), options);
        _totp->editor()->setAccessibleName(QStringLiteral("Kode 2FA (TOTP)"));
        _revealTotp = new AppIconButton(QStringLiteral("eye"), QString(), 26, _totp);
        _revealTotp->setObjectName(QStringLiteral("revealTotp"));
        QObject::connect(_revealTotp, &QAbstractButton::clicked, _revealTotp, [this] {
            _totpShown = !_totpShown;
            refresh();
        });
        _totp->setSuffix(_revealTotp);
        _totpError = new ThemedLabel(QStringLiteral("Kunci 2FA tidak valid"), &AppColors::danger,
                                     tokens::textSmall, this);
        _totpError->setObjectName(QStringLiteral("totpError"));
        _column->addSpacing(tokens::space6);
        _column->addWidget(_totpError);
    }

    // The secret in the form the entry keeps, or none while the field holds no readable one.
    std::optional<QString> totp() const {
        return otpauth::normalize(_totp->text(), _title->text().trimmed());
    }

    // Decides both whether the button is enabled and whether save() goes on, so the two cannot
    // disagree. A name of spaces alone counts as empty.
    bool isValid() const { return !_title->text().trimmed().isEmpty() && totp(); }

    // Sets the dependent controls from the flags and the field texts. Handlers change the state
    // first and then call this, so no handler has to know which controls its change affects; a new
    // control that depends on the state belongs here too.
    void refresh() {
        _star->setIcon(_favorite ? QStringLiteral("star-filled") : QStringLiteral("star"));
        _star->setColor(_favorite ? std::optional(AppColors::of(this).warning) : std::nullopt);
        _star->setToolTip(_favorite ? QStringLiteral("Hapus dari favorit")
                                    : QStringLiteral("Jadikan favorit"));
        _reveal->setIcon(_shown ? QStringLiteral("eye-off") : QStringLiteral("eye"));
        _reveal->setToolTip(_shown ? QStringLiteral("Sembunyikan") : QStringLiteral("Tampilkan"));
        _password->setObscured(!_shown);
        _revealTotp->setIcon(_totpShown ? QStringLiteral("eye-off") : QStringLiteral("eye"));
        _revealTotp->setToolTip(_totpShown ? QStringLiteral("Sembunyikan")
                                           : QStringLiteral("Tampilkan"));
        _totp->setObscured(!_totpShown);
        _totpError->setVisible(!totp());
        _meter->setPassword(_password->text());
        _saveButton->setEnabled(isValid());
    }

    // Covers the password alone; the two-factor secret has its own flag and stays hidden when the
    // password is shown.
    void setShown(bool shown) {
        _shown = shown;
        refresh();
    }

    void generateStrong() {
        // Replaces whatever the field held. The result is then shown, so that the user sees what
        // was put in, and the refresh() within setShown() rates it and checks the save button
        // again.
        _password->setText(generatePassword());
        setShown(true);
    }

    void save() {
        // Enter and the shortcuts come here without passing the save button, so its disabled state
        // does not hold them back and validity is asked again. The second test keeps a repeated
        // key press from finishing a dialog that is already closing.
        if (!isValid() || _dialog->isClosing())
            return;
        // The name, user name and address lose the spaces around them, so "  Gmail " is kept as
        // "Gmail". The password and the notes stay exactly as typed, since spaces can be part of
        // them. The fallback for the two-factor secret is not reached, as isValid() has just found
        // a value.
        const EntryFields fields{.favorite = _favorite,
                                 .title = _title->text().trimmed(),
                                 .username = _username->text().trimmed(),
                                 .password = _password->text(),
                                 .url = _url->text().trimmed(),
                                 .notes = _notes->text(),
                                 .totp = totp().value_or(QString())};
        // An edit starts from the entry the form was opened with and hands over the full set of
        // fields, touched or not. The clock is read now, so the time is that of saving and not of
        // opening the dialog.
        const Entry result = _entry ? _entry->edit(EntryChanges::allOf(fields), _clock())
                                    : Entry::create(fields, _clock());
        _dialog->finish(QVariant::fromValue(result));
    }

    // Not owned: the form is a child of the dialog's card.
    DialogOverlay *_dialog;
    // Empty for a new entry; this decides the heading, the autofocus and whether save() edits or
    // creates.
    std::optional<Entry> _entry;
    Clock _clock;
    bool _favorite = false;
    bool _shown = false;
    bool _totpShown = false;

    // These pointers have no value until the constructor has built the controls. refresh() and
    // save() use them unchecked, so neither may run before that.
    QVBoxLayout *_column;
    AppIconButton *_star;
    AppTextField *_title;
    AppTextField *_username;
    AppTextField *_password;
    AppIconButton *_reveal;
    StrengthMeter *_meter;
    AppTextField *_totp;
    AppIconButton *_revealTotp;
    ThemedLabel *_totpError;
    AppTextField *_url;
    AppTextField *_notes;
    AppButton *_saveButton;
};

} // namespace

// The entry and the clock are moved into the form before the wait, and `context` is not used after
// it.
QCoro::Task<std::optional<Entry>> showEntryEditor(QWidget *context, std::optional<Entry> entry,
                                                  Clock clock) {
    auto *dialog = new DialogOverlay(context, dialogWidth);
    dialog->setObjectName(QStringLiteral("entryEditorDialog"));
    dialog->content()->addWidget(new EntryEditorForm(dialog, std::move(entry), std::move(clock)));
    // None also when the dialog went away with its screen (the vault locked).
    const std::optional<QVariant> result = co_await DialogOverlay::exec(dialog);
    // A missing result and one that holds something other than an Entry both count as closing
    // without saving.
    if (!result || !result->canConvert<Entry>())
        co_return std::nullopt;
    co_return result->value<Entry>();
}

} // namespace sepal
