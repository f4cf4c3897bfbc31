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
class StrengthMeter;
class ThemedLabel;

namespace lock_screens_detail {
class AcknowledgementRow;
class LinkLabel;
class CenteredCard;
} // namespace lock_screens_detail

// Choosing the master password and creating the vault with it.
class SetupScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumLength = 10;

    explicit SetupScreen(VaultController &controller, QWidget *parent = nullptr);

    // The first rule the password breaks, as its message.
    std::optional<QString> problem() const;
    bool isReady() const;
    bool isBusy() const { return _busy; }
    bool isShown() const { return _shown; }
    bool isAcknowledged() const { return _acknowledged; }

    AppTextField *passwordField() const { return _password; }
    AppTextField *confirmField() const { return _confirm; }
    AppIconButton *showToggle() const { return _toggle; }
    StrengthMeter *meter() const { return _meter; }
    ThemedLabel *problemLine() const { return _problemLine; }
    QWidget *suggestLink() const;
    QWidget *acknowledgement() const;
    AppButton *createButton() const { return _create; }
    // Why the vault could not be made, for the user, and the technical detail under it.
    ThemedLabel *failureLine() const { return _failureLine; }
    ThemedLabel *failureDetail() const { return _failureDetail; }

private:
    void refresh();
    void setShown(bool shown);
    void suggest();
    void showFailure(const QString &message, const QString &detail);
    QCoro::Task<> submit();

    VaultController &_controller;
    AppTextField *_password;
    AppTextField *_confirm;
    AppIconButton *_toggle;
    StrengthMeter *_meter;
    ThemedLabel *_problemLine;
    lock_screens_detail::LinkLabel *_suggest;
    lock_screens_detail::AcknowledgementRow *_ack;
    AppButton *_create;
    ThemedLabel *_failureLine;
    ThemedLabel *_failureDetail;
    bool _shown = false;
    bool _acknowledged = false;
    bool _busy = false;
};

} // namespace sepal
