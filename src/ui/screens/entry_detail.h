/*
 * Declares a pane widget that keeps its own copy of one Entry, beside two flags for how much of it
 * is unfolded. The child widgets are held as plain pointers to forward-declared types, so
 * including this header doesn't pull in their definitions. Actions that may have to wait are
 * coroutines returning QCoro tasks; the rest are ordinary calls.
 */
#pragma once

#include "core/vault_controller.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace sepal {

class AppIconButton;
class EntryAvatar;
class StrengthMeter;
class ThemedLabel;

namespace entry_detail_parts {
class ElidedLabel;
class FieldBox;
class FieldRow;
class HistoryToggle;
class PillFlow;
class SelectableText;
class TotpRow;
} // namespace entry_detail_parts

// The right-hand pane of the home screen: one entry in full.
class EntryDetail : public QWidget {
    Q_OBJECT
public:
    // A constant can't follow the length of a password, so a mask of this many bullets doesn't
    // give that length away.
    static constexpr int hiddenBullets = 12;

    EntryDetail(VaultController &controller, std::function<void()> onDeleted,
                QWidget *parent = nullptr);

    // The entry to show; a different id resets the reveal and history flags.
    void setEntry(const Entry &entry);

    // Empty until an entry has been set, so test it before dereferencing. It is a reference to the
    // member: copy the value to keep it past a later change.
    const std::optional<Entry> &entry() const { return _entry; }
    bool isPasswordShown() const { return _passwordShown; }
    bool isHistoryExpanded() const { return _historyExpanded; }

signals:
    // An edit of the shown entry is about to be stored.
    void editAccepted(const QString &id);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void refreshHeader(const Entry &entry);
    void refreshFields(const Entry &entry);
    void refreshHistory(const Entry &entry);
    void addHistoryRow(const QString &earlier, const DateTime &until);
    void setPasswordShown(bool shown);
    void setHistoryExpanded(bool expanded);
    void openWebsite();
    void copy(const QString &value, const QString &label);
    // These three can suspend while the event loop runs on, so `_entry` may differ after a wait
    // from what it was before.
    QCoro::Task<> toggleFavorite();
    QCoro::Task<> edit();
    QCoro::Task<> remove();

    // Held by reference, so the controller must outlive the pane.
    VaultController &_controller;
    std::function<void()> _onDeleted;
    std::optional<Entry> _entry;
    bool _passwordShown = false;
    bool _historyExpanded = false;

    // The pointers from here on have no initializer; the constructor has to set them before
    // anything reads them.
    EntryAvatar *_avatar;
    entry_detail_parts::ElidedLabel *_title;
    entry_detail_parts::ElidedLabel *_domain;
    AppIconButton *_favorite;
    entry_detail_parts::PillFlow *_pills;
    entry_detail_parts::FieldBox *_box;
    entry_detail_parts::FieldRow *_usernameRow;
    entry_detail_parts::FieldRow *_passwordRow;
    entry_detail_parts::TotpRow *_totpRow;
    entry_detail_parts::FieldRow *_websiteRow;
    entry_detail_parts::SelectableText *_username;
    entry_detail_parts::SelectableText *_password;
    StrengthMeter *_meter;
    AppIconButton *_reveal;
    entry_detail_parts::ElidedLabel *_website;
    QWidget *_notesSection;
    entry_detail_parts::SelectableText *_notes;
    ThemedLabel *_footer;
    entry_detail_parts::HistoryToggle *_historyToggle;
    entry_detail_parts::FieldBox *_historyBox;
    QList<PasswordHistory> _historyShown;
    DateTime _historyShownUntil;
    QWidget *_weakHint;
};

} // namespace sepal
