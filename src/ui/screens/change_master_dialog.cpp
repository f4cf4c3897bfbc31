/*
 * Shows a dialog that checks the current master password and then has the controller change it to
 * a new one. Edits call refresh, which derives the meter, the error line and the button from the
 * fields. submit runs as a coroutine in two steps, verification and change, and after each wait
 * checks that the dialog is still there and not closing. The typed passwords are wiped when the
 * dialog closes and again when it is destroyed.
 */
#include "ui/screens/change_master_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/error_text.h"
#include "ui/controls/form_rows.h"
#include "ui/controls/overlay.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"

#include "core/password_tools.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <tuple>

namespace sepal {

namespace {

constexpr int dialogWidth = 420;
// The label of the new password field spells out the same number, so the two have to change
// together.
constexpr int minimumLength = 10;

class ChangeMasterDialog : public DialogOverlay {
    Q_OBJECT
public:
    ChangeMasterDialog(QWidget *context, VaultController &controller)
        : DialogOverlay(context, dialogWidth), _controller(controller) {
        setObjectName(QStringLiteral("changeMasterDialog"));
        QWidget *form = card();
        QVBoxLayout *layout = content();
        form_rows::addTitle(layout, form, QStringLiteral("Ganti master password"));

        _current = addField(QStringLiteral("Master password saat ini"),
                            QStringLiteral("currentPassword"), true, tokens::space20);
        _new = addField(QStringLiteral("Master password baru (min. 10 karakter)"),
                        QStringLiteral("newPassword"), false, tokens::space12);
        _repeat = addField(QStringLiteral("Ulangi master password baru"),
                           QStringLiteral("repeatPassword"), false, tokens::space12);

        _meter = new StrengthMeter(form);
        layout->addSpacing(tokens::space12);
        layout->addWidget(_meter);

        _error = form_rows::addProblemLine(layout, form, QStringLiteral("error"));
        AppButton *cancel = nullptr;
        std::tie(cancel, _submit) =
            form_rows::addButtons(layout, form, QStringLiteral("Ganti"), QStringLiteral("submit"));
        // The task returned by submit is dropped; QCoro lets the coroutine run to its end without
        // it.
        connect(_submit, &AppButton::clicked, this, [this] { submit(); });

        QObject::connect(cancel, &QAbstractButton::clicked, cancel, [this] { dismiss(); });
        // A successful check holds for the text that was typed then. Once that text changes, the
        // next submit has to check again.
        connect(_current, &AppTextField::textEdited, this, [this] {
            _verified = false;
            refresh();
        });
        connect(_new, &AppTextField::textEdited, this, &ChangeMasterDialog::refresh);
        connect(_repeat, &AppTextField::textEdited, this, &ChangeMasterDialog::refresh);
        connect(_repeat, &AppTextField::submitted, this, [this] { submit(); });
        // If the vault locks while the dialog is open, there is nothing left to change, so it
        // closes.
        connect(&_controller, &VaultController::changed, this, [this] {
            if (_controller.status() != VaultStatus::unlocked)
                dismiss();
        });
        refresh();
    }

    // The fields still exist in this body, because the QWidget destructor deletes child widgets
    // afterwards.
    ~ChangeMasterDialog() override { clearSecrets(); }

    void clearSecrets() {
        for (AppTextField *field : {_current, _new, _repeat})
            field->clear();
        _meter->setPassword({});
    }

private:
    AppTextField *addField(const QString &label, const QString &name, bool autofocus,
                           int spaceAbove) {
        TextFieldOptions options;
        options.autofocus = autofocus;
        return form_rows::addSecretField(content(), card(), label, name, options, spaceAbove);
    }

    // Needs some current password, a new one that is long and strong enough, and an equal
    // repetition. A running change is not considered here; submit tests _busy itself.
    bool isReady() const {
        const QString next = _new->text();
        return !_current->text().isEmpty() && next.size() >= minimumLength &&
               estimateStrength(next) >= Strength::fair && _repeat->text() == next;
    }

    void refresh() {
        _meter->setPassword(_new->text());
        _error->setText(_errorText.value_or(QString()));
        _submit->setLoading(_busy);
        _submit->setEnabled(isReady());
    }

    void fail(const QString &text) {
        // Both values are set before the refresh, which turns them into the loading state and the
        // error line. The typed passwords stay, so the user can correct one and retry.
        _busy = false;
        _errorText = text;
        refresh();
    }

    QCoro::Task<> submit() {
        if (!isReady() || _busy)
            co_return;
        _busy = true;
        _errorText.reset();
        refresh();
        QPointer<ChangeMasterDialog> self = this;
        // Taken before the first wait, because the toast has to appear on the parent after this
        // dialog has finished and may be gone.
        QPointer<QWidget> host = parentWidget();
        // A local reference keeps the controller reachable in the coroutine without going through
        // the dialog.
        VaultController &controller = _controller;
        // Fixes the new password at the moment of submission; later edits do not reach the change
        // that is under way.
        const QString next = _new->text();
        try {
            // After a save that failed, the vault in memory is already sealed under the new
            // password; the current one was checked in this dialog and is not asked again.
            if (!_verified) {
                const bool right = co_await controller.verifyMasterPassword(_current->text());
                // Closed while the password was checked: the user gave up the change.
                if (!self || isClosing())
                    co_return;
                if (!right) {
                    fail(QStringLiteral("Master password saat ini salah"));
                    _current->focusEditor();
                    _current->lineEdit()->selectAll();
                    co_return;
                }
                _verified = true;
            }
            co_await controller.changeMasterPassword(next);
        } catch (const std::exception &error) {
            // If the dialog has closed, there is no error line left to write to, so the failure
            // ends here without a message.
            if (self && !isClosing())
                fail(userMessage(error));
            co_return;
        }
        if (!self || isClosing())
            co_return;
        _busy = false;
        finish(true);
        if (host)
            showToast(host, QStringLiteral("Master password diganti"));
    }

    VaultController &_controller;
    AppTextField *_current;
    AppTextField *_new;
    AppTextField *_repeat;
    StrengthMeter *_meter;
    ThemedLabel *_error;
    AppButton *_submit;
    bool _busy = false;
    bool _verified = false;
    std::optional<QString> _errorText;
};

} // namespace

QCoro::Task<> showChangeMasterDialog(QWidget *context, VaultController &controller) {
    // The dialog may already be deleted when the wait ends, so it is held by a pointer that turns
    // null in that case.
    QPointer<ChangeMasterDialog> dialog = new ChangeMasterDialog(context, controller);
    co_await DialogOverlay::exec(dialog);
    // The passwords go from the fields as soon as it closes, not only after its fade-out.
    if (dialog)
        dialog->clearSecrets();
}

} // namespace sepal

#include "change_master_dialog.moc"
