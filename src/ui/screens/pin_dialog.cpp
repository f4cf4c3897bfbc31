/*
 * Builds the card in which a six-digit PIN is typed twice and then handed to the controller's
 * setPin(). Each edit drops the last save error and runs refresh(), which derives the problem text
 * and the state of the save button from the two fields. save() suspends while the controller
 * works, so on resuming it first checks that the dialog still exists and is not closing. The
 * dialog also dismisses itself when the vault is no longer unlocked, and both fields are wiped
 * when exec() completes and again on destruction.
 */
#include "ui/screens/pin_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/error_text.h"
#include "ui/controls/form_rows.h"
#include "ui/controls/overlay.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"

#include <QPointer>
#include <QVBoxLayout>

#include <tuple>

namespace sepal {

namespace {

constexpr int dialogWidth = 400;
constexpr int pinLength = 6;

class PinDialog : public DialogOverlay {
    Q_OBJECT
public:
    PinDialog(QWidget *context, VaultController &controller)
        : DialogOverlay(context, dialogWidth), _controller(controller) {
        setObjectName(QStringLiteral("pinDialog"));
        QWidget *form = card();
        QVBoxLayout *layout = content();
        form_rows::addTitle(layout, form, QStringLiteral("Atur PIN"));
        layout->addSpacing(tokens::space6);
        auto *about = new ThemedLabel(QStringLiteral("6 digit untuk membuka cepat. Hindari "
                                                     "tanggal lahir atau angka berurutan."),
                                      &AppColors::textMuted, tokens::textBody, form);
        about->setWordWrap(true);
        layout->addWidget(about);

        _pin =
            addField(QStringLiteral("PIN baru"), QStringLiteral("newPin"), true, tokens::space20);
        _repeat = addField(QStringLiteral("Ulangi PIN"), QStringLiteral("repeatPin"), false,
                           tokens::space12);

        _problem = form_rows::addProblemLine(layout, form, QStringLiteral("problem"));
        std::tie(_cancel, _save) =
            form_rows::addButtons(layout, form, QStringLiteral("Simpan"), QStringLiteral("save"));
        connect(_save, &AppButton::clicked, this, [this] { save(); });

        QObject::connect(_cancel, &QAbstractButton::clicked, _cancel, [this] { dismiss(); });
        for (AppTextField *field : {_pin, _repeat})
            connect(field, &AppTextField::textEdited, this, [this] {
                _error.reset();
                refresh();
            });
        connect(_repeat, &AppTextField::submitted, this, [this] { save(); });
        // Nothing it could save would reach a locked vault.
        connect(&_controller, &VaultController::changed, this, [this] {
            if (_controller.status() != VaultStatus::unlocked)
                dismiss();
        });
        refresh();
    }

    // The body runs before the base class destroys its child widgets, so the fields can still be
    // reached here. It covers a dialog that is destroyed before showPinDialog() gets to clear it.
    ~PinDialog() override { clearSecrets(); }

    void clearSecrets() {
        _pin->clear();
        _repeat->clear();
    }

private:
    AppTextField *addField(const QString &label, const QString &name, bool autofocus,
                           int spaceAbove) {
        TextFieldOptions options;
        options.autofocus = autofocus;
        options.monospace = true;
        options.digitsOnlyMaxLength = pinLength;
        return form_rows::addSecretField(content(), card(), label, name, options, spaceAbove);
    }

    // Speaks only about a field that holds all six digits, so a half-typed PIN is not called
    // wrong. With a good PIN and "48291" as the repeat the result is empty; a sixth digit that
    // does not match brings up the mismatch text. The check of the PIN itself comes first and
    // hides the one on the repeat.
    QString problem() const {
        const QString pin = _pin->text();
        if (pin.size() == pinLength && !VaultController::isPinAcceptable(pin))
            return QStringLiteral("Terlalu mudah ditebak (mis. 123456 atau 111111)");
        const QString repeat = _repeat->text();
        if (repeat.size() == pinLength && repeat != pin)
            return QStringLiteral("PIN tidak sama");
        return {};
    }

    // Stricter than an empty problem(): a repeat of five digits gives no message, yet the
    // comparison here still fails and keeps the button disabled.
    bool canSave() const {
        return VaultController::isPinAcceptable(_pin->text()) && _repeat->text() == _pin->text();
    }

    void refresh() {
        // A failed save outranks the field checks until the next edit or attempt resets _error.
        _problem->setText(_error.value_or(problem()));
        _save->setLoading(_busy);
        _save->setEnabled(canSave());
    }

    QCoro::Task<> save() {
        // Enter in the repeat field calls this without going through the button, so both
        // conditions are tested again here.
        if (!canSave() || _busy)
            co_return;
        _busy = true;
        _error.reset();
        refresh();
        // The dialog and its parent can both be destroyed during the wait. These pointers live in
        // the coroutine's own frame and turn null then, whereas reading a member through a dead
        // dialog would be undefined.
        QPointer<PinDialog> self = this;
        QPointer<QWidget> host = parentWidget();
        std::optional<QString> failure;
        try {
            co_await _controller.setPin(_pin->text());
        } catch (const std::exception &error) {
            failure = userMessage(error);
        }
        // Closed meanwhile (by the user or a lock): the save has completed, nothing is shown.
        if (!self || isClosing())
            co_return;
        _busy = false;
        if (failure) {
            _error = failure;
            refresh();
            co_return;
        }
        // From here on only host is used, not the dialog, which is why the parent was fetched
        // before the wait.
        finish(true);
        if (host)
            showToast(host, QStringLiteral("PIN disimpan"));
    }

    VaultController &_controller;
    AppTextField *_pin;
    AppTextField *_repeat;
    ThemedLabel *_problem;
    AppButton *_cancel;
    AppButton *_save;
    bool _busy = false;
    std::optional<QString> _error;
};

} // namespace

QCoro::Task<> showPinDialog(QWidget *context, VaultController &controller) {
    // Becomes null if the dialog is deleted before exec() completes, which the check below relies
    // on.
    QPointer<PinDialog> dialog = new PinDialog(context, controller);
    co_await DialogOverlay::exec(dialog);
    // The PINs go from the fields as soon as it closes, not only after its fade-out.
    if (dialog)
        dialog->clearSecrets();
}

} // namespace sepal

#include "pin_dialog.moc"
