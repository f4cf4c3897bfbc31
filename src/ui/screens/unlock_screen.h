/*
 * Declares the widget AppShell creates when the controller reports a locked vault, and fades out
 * once that status changes. Control enters through showEvent() and the three coroutine actions,
 * which work against the shared controller. When the fade begins, AppShell disconnects the
 * controller's signals from this screen and its children, so later status changes no longer reach
 * it that way.
 */
#pragma once

#include "core/vault_controller.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace sepal {

class AppButton;
class AppIconButton;
class AppTextField;
class ThemedLabel;

namespace lock_screens_detail {
class LinkLabel;
class CenteredCard;
} // namespace lock_screens_detail

// Opening the locked vault with the master password, the PIN or biometric unlock.
class UnlockScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int pinLength = 6;

    explicit UnlockScreen(VaultController &controller, QWidget *parent = nullptr);

    bool showTouch() const;
    bool showPin() const;
    // Asked afresh on each call, not cached; showPin() is skipped when showTouch() is already
    // true.
    bool isQuick() const { return showTouch() || showPin(); }
    bool isBusy() const { return _busy; }

    // The input field, none when only the biometric button is offered; "master" or "pin".
    AppTextField *field() const { return _field; }
    QString fieldKey() const { return _fieldKey; }
    AppButton *touchButton() const { return _touch; }
    ThemedLabel *subtitle() const { return _subtitle; }
    ThemedLabel *messageLine() const { return _messageLine; }
    QWidget *masterLink() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildField(const QString &key);
    void refreshSuffix();
    void focusField();
    void setMessage(std::optional<QString> message, bool error);
    void switchToMaster();
    void clearField();
    void endBusyAfterOpening();
    void autoTouchId();
    // As coroutines, these three can return to the event loop before their work is done.
    QCoro::Task<> submitMaster();
    QCoro::Task<> submitPin();
    QCoro::Task<> touchId();

    // Held by reference: the controller must outlive this screen, including its fade-out.
    VaultController &_controller;
    lock_screens_detail::CenteredCard *_card;
    QVBoxLayout *_fieldSlot;
    ThemedLabel *_subtitle;
    QWidget *_touchSlot;
    AppButton *_touch;
    AppTextField *_field = nullptr;
    QString _fieldKey;
    ThemedLabel *_messageLine;
    lock_screens_detail::LinkLabel *_masterLink;
    QString _text;
    bool _masterOnly = false;
    bool _busy = false;
    bool _autoTried = false;
    bool _shownOnce = false;
    // No value is distinct from an empty string.
    std::optional<QString> _message;
    bool _messageIsError = false;
};

} // namespace sepal
