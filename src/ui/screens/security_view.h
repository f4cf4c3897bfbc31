#pragma once

#include "core/vault_controller.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace sepal {

class AppButton;
class AppSwitch;
class ThemedLabel;

// PIN, master password, update check and the lock that requires the master password. Everything
// it shows comes from the controller's settings; it redraws whenever the controller notifies.
class SecurityView : public QWidget {
    Q_OBJECT
public:
    explicit SecurityView(VaultController &controller, QWidget *parent = nullptr);

    ThemedLabel *pinSubtitle() const { return _pinSubtitle; }
    AppButton *removePinButton() const { return _removePin; }
    AppButton *changePinButton() const { return _changePin; }
    AppButton *setPinButton() const { return _setPin; }
    AppButton *changeMasterButton() const { return _changeMaster; }
    AppSwitch *updateSwitch() const { return _updates; }
    ThemedLabel *pinHint() const { return _hint; }
    AppButton *lockButton() const { return _lock; }

private:
    void refresh();
    QCoro::Task<> removePin();
    QCoro::Task<> setCheckUpdates(bool on);

    VaultController &_controller;
    ThemedLabel *_pinSubtitle;
    AppButton *_removePin;
    AppButton *_changePin;
    AppButton *_setPin;
    AppButton *_changeMaster;
    AppSwitch *_updates;
    ThemedLabel *_hint;
    AppButton *_lock;
};

} // namespace sepal
