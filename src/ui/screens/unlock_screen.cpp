/*
 * Shows the locked vault and opens it by Touch ID, PIN or master password. refresh() decides from
 * the controller and _masterOnly which controls are offered, and swaps a single input field
 * between PIN and master password. submitMaster(), submitPin() and touchId() share _busy, so only
 * one attempt runs at a time, and each checks after its wait that the screen still exists. Their
 * outcome goes through setMessage(), which stores the text and redraws. Touch ID is also started
 * without a click, at most once per screen.
 */
#include "ui/screens/unlock_screen.h"

#include "ui/screens/lock_screen_parts.h"

#include "ui/controls/app_button.h"
#include "ui/controls/app_icon_button.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/design_tokens.h"

#include "ui/controls/accessibility.h"
#include "ui/controls/error_text.h"

#include <QGuiApplication>
#include <QTimer>

namespace sepal {

using namespace lock_screens_detail;

namespace {

constexpr int gapAboveControls = tokens::space24;

// The user reads what to do; the technical reason goes to the log.
QString failureText(const std::exception &error) {
    qWarning("Unlock failed: %s", error.what());
    return userMessage(error);
}

} // namespace

UnlockScreen::UnlockScreen(VaultController &controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _card(new CenteredCard(64, this)) {
    fillWith(this, _card);
    QWidget *column = _card->columnWidget();

    _card->add(centredText(QStringLiteral("sepal"), &AppColors::text, tokens::textProduct, column,
                           QFont::DemiBold),
               tokens::space18);
    _card->add(new ProductTagline(tokens::textTiny, column), tokens::space4);
    _subtitle = centredText(QString(), &AppColors::textMuted, tokens::textBody, column);
    _card->add(_subtitle, tokens::space10);

    // The button brings its own space above it, so that none is left over while it is hidden.
    _touchSlot = new QWidget(column);
    auto *touchLayout = new QVBoxLayout(_touchSlot);
    touchLayout->setContentsMargins(0, gapAboveControls, 0, 0);
    _touch = new AppButton(QStringLiteral("Buka dengan Touch ID"), ButtonKind::primary, _touchSlot);
    _touch->setIcon(QStringLiteral("fingerprint"));
    _touch->setExpand(true);
    QObject::connect(_touch, &QAbstractButton::clicked, _touch, [this] { touchId(); });
    touchLayout->addWidget(_touch);
    _card->add(_touchSlot, 0);

    // Starts empty and only holds the place between the Touch ID button and the message line;
    // refresh() puts the field into it through rebuildField().
    _fieldSlot = new QVBoxLayout;
    _card->column()->addLayout(_fieldSlot);

    _messageLine = centredText(QString(), &AppColors::textMuted, tokens::textSmall, column);
    _messageLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The same height whatever it says, so that nothing below it moves: room for a message
    // that wraps once in the narrow column.
    _messageLine->setFixedHeight(2 * _messageLine->fontMetrics().lineSpacing() + 2);
    _card->add(_messageLine, tokens::space10);
    _masterLink =
        new LinkLabel(QStringLiteral("Gunakan master password"), &AppColors::textMuted, column);
    _card->column()->addSpacing(tokens::space6);
    _card->column()->addWidget(_masterLink, 0, Qt::AlignHCenter);
    connect(_masterLink, &LinkLabel::clicked, this, &UnlockScreen::switchToMaster);

    connect(&_controller, &VaultController::changed, this, &UnlockScreen::refresh);
    // Makes up for a screen that was first shown while the application was in the background:
    // showEvent() starts no Touch ID then, so it happens when the user comes to the application.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && isVisible())
                    autoTouchId();
            });
    refresh();
}

QWidget *UnlockScreen::masterLink() const {
    return _masterLink;
}

// Once the user has chosen the master password, neither this nor showPin() offers a quick way,
// whatever the controller would allow.
bool UnlockScreen::showTouch() const {
    return !_masterOnly && _controller.canUseTouchId();
}

bool UnlockScreen::showPin() const {
    return !_masterOnly && _controller.canQuickUnlock();
}

void UnlockScreen::refresh() {
    const bool quick = isQuick();
    _subtitle->setText(quick ? QStringLiteral("Terkunci") : QStringLiteral("Vault terkunci"));
    _touchSlot->setVisible(showTouch());
    _touch->setLoading(_busy);

    // In quick mode a field is needed only for a PIN; otherwise it is the one for the master
    // password.
    const bool wantsField = !quick || showPin();
    const QString key = quick ? QStringLiteral("pin") : QStringLiteral("master");
    // The field is replaced only when its kind changes. This function runs on each controller
    // signal, and a new field each time would lose the focus and the cursor position while the
    // user types.
    if (!wantsField)
        rebuildField(QString());
    else if (key != _fieldKey)
        rebuildField(key);
    // No field needs no gap, a field under the Touch ID button gets the small one, and a field
    // standing alone gets the full distance that the button would otherwise bring.
    const int gapAboveField = !_field ? 0 : showTouch() ? tokens::space12 : gapAboveControls;
    _fieldSlot->setContentsMargins(0, gapAboveField, 0, 0);
    refreshSuffix();

    QString message;
    // The outcome of an attempt comes before the progress text, and that before the seven-day
    // notice. This is why submitMaster() resets _message before it redraws: an old error would
    // otherwise hide the progress text.
    if (_message)
        message = *_message;
    else if (_busy && !quick)
        message = QStringLiteral("Membuka vault…");
    else if (!quick && _controller.touchIdNeedsMaster())
        message = QStringLiteral("Sudah 7 hari. Masukkan master password sekali lagi.");
    // Acts only on a change, so that repeated redraws do not make a screen reader say the same
    // text again.
    if (message != _messageLine->text()) {
        _messageLine->setText(message);
        // Said at once, and read with the field it is about when the field gets the focus.
        if (_field)
            _field->editor()->setAccessibleDescription(message);
        if (!message.isEmpty())
            announce(_messageLine);
    }
    _messageLine->setRole(_message && _messageIsError ? &AppColors::danger : &AppColors::textMuted);
    _masterLink->setVisible(quick);
}

void UnlockScreen::rebuildField(const QString &key) {
    // This can be reached from one of the field's own signals, by way of submitPin() and
    // refresh(), so the field must not be deleted on the spot. It is hidden at once because it
    // lives on until the event loop deletes it.
    if (_field) {
        _field->hide();
        _field->deleteLater();
        _field = nullptr;
    }
    _fieldKey = key;
    if (key.isEmpty())
        return;
    const bool pin = key == QStringLiteral("pin");
    TextFieldOptions options;
    options.hint = pin ? QStringLiteral("PIN 6 digit") : QStringLiteral("Master password");
    options.obscure = true;
    options.monospace = pin;
    options.digitsOnlyMaxLength = pin ? pinLength : 0;
    _field = new AppTextField(options, _card->columnWidget());
    _field->setObjectName(key);
    // Carries typed text over to the new field, then reads it back so that _text matches what the
    // field holds under its own limits. Both happen before the signals are connected, so restored
    // digits cannot submit themselves.
    _field->setText(_text);
    _text = _field->text();
    connect(_field, &AppTextField::textEdited, this, [this, pin](const QString &text) {
        _text = text;
        // The last digit submits the PIN without Enter. Enter on a shorter PIN leads to
        // submitPin() as well, which ignores it.
        if (pin && text.size() == pinLength)
            submitPin();
    });
    connect(_field, &AppTextField::submitted, this, [this, pin] {
        if (pin)
            submitPin();
        else
            submitMaster();
    });
    _fieldSlot->addWidget(_field);
    // Before the first show the focus is left to showEvent(). With Touch ID on offer the field
    // does not take it.
    if (_shownOnce && !showTouch())
        focusField();
}

// Shows a spinner, the open button or nothing at the end of the field. The object names serve as
// marks of what is already there, so a redraw does not replace a matching suffix. There is no
// spinner while the Touch ID button is visible, because that button shows the loading state
// itself.
void UnlockScreen::refreshSuffix() {
    if (!_field)
        return;
    if (_busy && !showTouch()) {
        if (!qobject_cast<QWidget *>(_field->suffix()) ||
            _field->suffix()->objectName() != QStringLiteral("spinner"))
            _field->setSuffix(new SpinnerBox(_field));
    } else if (_fieldKey == QStringLiteral("master")) {
        if (!_field->suffix() || _field->suffix()->objectName() != QStringLiteral("open")) {
            auto *open = new AppIconButton(QStringLiteral("arrow-right"), QStringLiteral("Buka"),
                                           26, _field);
            open->setObjectName(QStringLiteral("open"));
            QObject::connect(open, &QAbstractButton::clicked, open, [this] { submitMaster(); });
            _field->setSuffix(open);
        }
    } else {
        _field->setSuffix(nullptr);
    }
}

void UnlockScreen::focusField() {
    if (_field)
        _field->focusEditor();
}

void UnlockScreen::setMessage(std::optional<QString> message, bool error) {
    _message = std::move(message);
    _messageIsError = error;
    refresh();
}

void UnlockScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_shownOnce)
        return;
    _shownOnce = true;
    if (!showTouch())
        focusField();
    QPointer<UnlockScreen> self = this;
    // Runs only after the show event has been handled and control is back in the event loop, so
    // Touch ID does not start in the middle of showing the screen.
    QTimer::singleShot(0, this, [self] {
        if (self && QGuiApplication::applicationState() == Qt::ApplicationActive)
            self->autoTouchId();
    });
}

// _text has to go too, otherwise rebuildField() would put the old secret into the next field.
void UnlockScreen::clearField() {
    _text.clear();
    if (_field)
        _field->clear();
}

// The shell shows the home screen once the vault is open; a lock that came in while it was
// opening leaves this screen shown, and it must not stay busy then.
void UnlockScreen::endBusyAfterOpening() {
    // While the vault is unlocked _busy stays set, so no further attempt starts before the screen
    // is replaced.
    if (_controller.status() != VaultStatus::unlocked) {
        _busy = false;
        refresh();
    }
}

// Clearing comes first, because typed PIN digits would otherwise be carried into the master
// password field. The focus comes last, as refresh() creates the field that is to receive it.
void UnlockScreen::switchToMaster() {
    clearField();
    _masterOnly = true;
    _message.reset();
    refresh();
    focusField();
}

void UnlockScreen::autoTouchId() {
    // An attempt is not used up while Touch ID is unavailable, so a later activation can still
    // make it.
    if (_autoTried || !showTouch())
        return;
    _autoTried = true;
    touchId();
}

QCoro::Task<> UnlockScreen::submitMaster() {
    if (!_field || _field->text().isEmpty() || _busy)
        co_return;
    _busy = true;
    _message.reset();
    refresh();
    QPointer<UnlockScreen> self = this;
    const QString password = _field->text();
    bool opened = false;
    std::optional<QString> failure;
    try {
        opened = co_await _controller.unlock(password);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // False without an exception means a wrong password; an exception leaves its own text in
    // failure. The field is wiped either way.
    if (opened) {
        clearField();
        endBusyAfterOpening();
        co_return;
    }
    clearField();
    _busy = false;
    setMessage(failure.value_or(QStringLiteral("Master password salah")), true);
    focusField();
}

QCoro::Task<> UnlockScreen::submitPin() {
    if (!_field || _field->text().size() != pinLength || _busy)
        co_return;
    _busy = true;
    refresh();
    QPointer<UnlockScreen> self = this;
    const QString pin = _field->text();
    // Starts as a value other than ok, so an exception cannot pass for a successful unlock.
    PinResult result = PinResult::unavailable;
    std::optional<QString> failure;
    try {
        result = co_await _controller.unlockWithPin(pin);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    if (result == PinResult::ok && !failure) {
        clearField();
        endBusyAfterOpening();
        co_return;
    }
    clearField();
    _busy = false;
    if (failure) {
        setMessage(failure, true);
    } else if (result == PinResult::wrong) {
        // Read after the controller has dealt with this attempt, so it is meant to include the
        // failure just made: with a limit of 3 and one failure counted, 2 tries are left.
        const int left = VaultController::maxPinFailures - _controller.pinFailures();
        setMessage(QStringLiteral("PIN salah · sisa %1 percobaan").arg(left), true);
    } else if (result == PinResult::lockedOut) {
        setMessage(QStringLiteral("3 kali salah PIN. Masukkan master password."), true);
    } else {
        // Not marked as an error, so it appears in the muted colour: the PIN was not judged wrong,
        // it just can no longer be used.
        setMessage(QStringLiteral("Sesi buka cepat berakhir. Masukkan master password."), false);
    }
    // setMessage() may have swapped the PIN field for the master password field, so the focus is
    // set only now, on whichever field is current.
    focusField();
}

QCoro::Task<> UnlockScreen::touchId() {
    if (_busy)
        co_return;
    _busy = true;
    refresh();
    QPointer<UnlockScreen> self = this;
    TouchIdResult result = TouchIdResult::unavailable;
    std::optional<QString> failure;
    try {
        result = co_await _controller.unlockWithTouchId();
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // Reset before any of the outcomes below, because each of them ends in refresh(), which would
    // otherwise draw the button as still loading.
    _busy = false;
    if (failure) {
        setMessage(failure, true);
        focusField();
        co_return;
    }
    switch (result) {
    case TouchIdResult::ok:
    case TouchIdResult::cancelled:
        refresh();
        // Cancelling is the user's choice and gets no message; the focus moves to the field, if
        // there is one, for typing instead.
        if (result == TouchIdResult::cancelled)
            focusField();
        break;
    case TouchIdResult::fingerprintsChanged:
        setMessage(QStringLiteral("Daftar sidik jari di Mac berubah. Masukkan master password."),
                   true);
        focusField();
        break;
    case TouchIdResult::unavailable:
        setMessage(QStringLiteral("Touch ID tidak bisa dipakai saat ini."), true);
        focusField();
        break;
    }
}

} // namespace sepal
