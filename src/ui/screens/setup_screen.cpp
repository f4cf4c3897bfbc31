/*
 * Shows the form that takes a new master password twice and creates the vault with it. Edits, the
 * acknowledgement and the controller's changed signal all lead to refresh(), which works out the
 * strength meter, the problem line and the create button anew from the fields and flags. submit()
 * can be started from the button, the confirmation field or the acknowledgement row, so it checks
 * the rules itself before it calls create(). A failure is shown in two lines at the bottom, which
 * are hidden while they are empty.
 */
#include "ui/screens/setup_screen.h"

#include "ui/screens/lock_screen_parts.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/error_text.h"
#include "ui/controls/strength_meter.h"

#include "core/password_tools.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimer>

namespace sepal {

using namespace lock_screens_detail;

namespace {

// A long path may wrap after any folder.
QString wrappablePath(const QString &path) {
    // Puts a zero-width space (U+200B) after each separator, where a label may then break the
    // line: "a/b/c" gets one before "b" and one before "c". The separators are made native first,
    // so that the replacement finds all of them. The result is for display only, because with the
    // invisible characters in it the text no longer names the file.
    return QDir::toNativeSeparators(path).replace(QDir::separator(),
                                                  QString(QDir::separator()) + QChar(0x200B));
}

} // namespace

SetupScreen::SetupScreen(VaultController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller) {
    auto *card = new CenteredCard(56, this);
    fillWith(this, card);
    QWidget *column = card->columnWidget();

    auto *tagline = new ProductTagline(tokens::textTiny, column);
    card->add(tagline, tokens::space20);
    card->add(centredText(QStringLiteral("Buat master password"), &AppColors::text,
                          tokens::textHeading, column, QFont::DemiBold),
              tokens::space10);
    card->add(centredText(QStringLiteral("Satu-satunya password yang perlu kamu ingat. Semua "
                                         "data dienkripsi dengannya dan disimpan hanya di "
                                         "perangkat ini."),
                          &AppColors::textMuted, tokens::textBody, column),
              tokens::space8);
    // Files of an earlier vault were moved aside at start-up; the user should know where.
    for (const QString &aside : _controller.setAsideFiles()) {
        // The wording is picked by the path: ".tmp-" anywhere in it means a vault that was never
        // finished, anything else an earlier backup. An empty list adds nothing to the card.
        const QString text =
            aside.contains(QStringLiteral(".tmp-"))
                ? QStringLiteral("Simpanan vault yang belum selesai ditemukan dan disimpan di %1.")
                : QStringLiteral("Cadangan vault sebelumnya ditemukan dan disimpan di %1.");
        auto *found = centredText(text.arg(wrappablePath(aside)), &AppColors::warning,
                                  tokens::textSmall, column);
        found->setObjectName(QStringLiteral("setAsideFile"));
        card->add(found, tokens::space12);
    }

    TextFieldOptions passwordOptions;
    passwordOptions.hint = QStringLiteral("Master password");
    passwordOptions.obscure = true;
    passwordOptions.autofocus = true;
    _password = new AppTextField(passwordOptions, column);
    _toggle = new AppIconButton(QStringLiteral("eye"), QStringLiteral("Tampilkan"), 26);
    _password->setSuffix(_toggle);
    card->add(_password, tokens::space24);
    TextFieldOptions confirmOptions;
    confirmOptions.hint = QStringLiteral("Ulangi master password");
    confirmOptions.obscure = true;
    _confirm = new AppTextField(confirmOptions, column);
    card->add(_confirm, tokens::space8);
    _meter = new StrengthMeter(column);
    card->add(_meter, tokens::space12);

    auto *problemRow = new QWidget(column);
    auto *row = new QHBoxLayout(problemRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(tokens::space8);
    _problemLine = new ThemedLabel(QString(), &AppColors::textMuted, tokens::textSmall, problemRow);
    // Reserves one line of text, so that the row does not collapse while there is no problem to
    // show.
    _problemLine->setMinimumHeight(_problemLine->fontMetrics().height());
    _suggest = new LinkLabel(QStringLiteral("Sarankan passphrase"), &AppColors::text, problemRow);
    row->addWidget(_problemLine, 1);
    row->addWidget(_suggest);
    card->add(problemRow, tokens::space8);

    _ack = new AcknowledgementRow(
        QStringLiteral("Saya mengerti master password tidak bisa dipulihkan jika lupa."), column);
    card->add(_ack, tokens::space18);
    _create = new AppButton(QStringLiteral("Buat vault"), ButtonKind::primary, column);
    connect(_create, &AppButton::clicked, this, [this] { submit(); });
    _create->setExpand(true);
    card->add(_create, tokens::space20);

    _failureLine = centredText(QString(), &AppColors::danger, tokens::textSmall, column);
    card->add(_failureLine, tokens::space12);
    _failureDetail = centredText(QString(), &AppColors::textMuted, tokens::textCaption, column);
    _failureDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->add(_failureDetail, tokens::space4);
    showFailure({}, {});

    connect(_password, &AppTextField::textEdited, this, &SetupScreen::refresh);
    connect(_confirm, &AppTextField::textEdited, this, &SetupScreen::refresh);
    connect(_confirm, &AppTextField::submitted, this, [this] { submit(); });
    connect(_toggle, &AppIconButton::clicked, this, [this] { setShown(!_shown); });
    connect(_suggest, &LinkLabel::clicked, this, &SetupScreen::suggest);
    connect(_ack, &AcknowledgementRow::submitted, this, [this] { submit(); });
    connect(_ack, &AcknowledgementRow::changed, this, [this](bool checked) {
        _acknowledged = checked;
        refresh();
    });
    connect(&_controller, &VaultController::changed, this, &SetupScreen::refresh);
    // Follows the order on screen and needs all six widgets to exist, so it stays after their
    // creation.
    setTabChain({_password, _toggle, _confirm, _suggest, _ack, _create});
    refresh();
}

QWidget *SetupScreen::suggestLink() const {
    return _suggest;
}
QWidget *SetupScreen::acknowledgement() const {
    return _ack;
}

// Checks in a fixed order and stops at the first broken rule. Nine characters give the length
// message even if the confirmation differs too; with ten or more the strength is judged, and only
// a password that passes both is compared with the confirmation. The number 10 in the text is
// written out, so it has to change together with minimumLength.
std::optional<QString> SetupScreen::problem() const {
    const QString password = _password->text();
    if (password.size() < minimumLength)
        return QStringLiteral("Minimal 10 karakter");
    if (estimateStrength(password) < Strength::fair)
        return QStringLiteral("Terlalu mudah ditebak");
    if (_confirm->text() != password)
        return QStringLiteral("Konfirmasi belum sama");
    return std::nullopt;
}

bool SetupScreen::isReady() const {
    return !problem() && _acknowledged;
}

void SetupScreen::refresh() {
    const QString password = _password->text();
    _meter->setPassword(password);
    // problem() reports an empty password as too short, but an untouched form should not open with
    // a complaint. The button stays disabled all the same, since isReady() does not make this
    // exception.
    _problemLine->setText(password.isEmpty() ? QString() : problem().value_or(QString()));
    _ack->setChecked(_acknowledged);
    _create->setLabel(_busy ? QStringLiteral("Menyiapkan vault…") : QStringLiteral("Buat vault"));
    _create->setLoading(_busy);
    _create->setEnabled(isReady());
}

void SetupScreen::setShown(bool shown) {
    _shown = shown;
    _password->setObscured(!shown);
    _confirm->setObscured(!shown);
    _toggle->setIcon(shown ? QStringLiteral("eye-off") : QStringLiteral("eye"));
    _toggle->setToolTip(shown ? QStringLiteral("Sembunyikan") : QStringLiteral("Tampilkan"));
}

// Filling both fields with the same text meets the confirmation rule at once, while the
// acknowledgement is still up to the user. The fields are uncovered because the user has to see
// the passphrase to be able to remember it. refresh() is called directly, so the result does not
// depend on setText() being reported as an edit.
void SetupScreen::suggest() {
    const QString passphrase = generatePassphrase(5);
    _password->setText(passphrase);
    _confirm->setText(passphrase);
    setShown(true);
    refresh();
}

QCoro::Task<> SetupScreen::submit() {
    // The same conditions as isReady() plus _busy, which keeps a second Enter from starting
    // another creation while the first is running.
    if (problem() || !_acknowledged || _busy)
        co_return;
    _busy = true;
    showFailure({}, {});
    refresh();
    QPointer<SetupScreen> self = this;
    // A copy in the coroutine's frame, so the value stays valid during the wait even if the field
    // is edited or the screen destroyed.
    const QString password = _password->text();
    std::optional<std::pair<QString, QString>> failure;
    try {
        co_await _controller.create(password);
    } catch (const std::exception &error) {
        failure = std::pair(userMessage(error), technicalDetail(error));
    }
    // Has to come before any member is used. The outcome was kept in a local variable for the same
    // reason.
    if (!self)
        co_return;
    // On success the shell replaces this screen and the typed password is no longer needed; a
    // failure keeps it, so that the user can try again once the cause is fixed.
    if (!failure) {
        _password->clear();
        _confirm->clear();
        co_return;
    }
    _busy = false;
    refresh();
    // The failure stays visible while the user edits the fields, as refresh() does not touch it;
    // the next submit() clears it.
    showFailure(failure->first, failure->second);
}

void SetupScreen::showFailure(const QString &message, const QString &detail) {
    _failureLine->setText(message);
    _failureLine->setVisible(!message.isEmpty());
    _failureDetail->setText(detail);
    _failureDetail->setVisible(!detail.isEmpty());
}

} // namespace sepal
