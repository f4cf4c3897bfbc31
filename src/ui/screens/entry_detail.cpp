/*
 * Shows one vault entry: header with actions, fields, notes, password history and a weak password
 * hint. The constructor builds the widgets once; setEntry stores a copy of the entry and refresh
 * fills and hides them from that copy and the two flags for the revealed password and the open
 * history. History rows are the exception, as they are created on demand. Favourite, edit and
 * delete are coroutines that hand the change to the controller, whose change signal brings the new
 * value back through setEntry. Since the pane can vanish during a wait, edit and delete keep what
 * they still need in local variables.
 */
#include "ui/screens/entry_detail.h"

#include "ui/screens/entry_detail_parts.h"
#include "ui/screens/entry_detail_totp.h"
#include "ui/screens/entry_editor.h"

#include "ui/controls/app_icon_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/copy_confirmed.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/entry_avatar.h"
#include "ui/controls/scroll_page.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/widgets.h"
#include "ui/shell/platform.h"

#include "core/health.h"
#include "core/password_tools.h"
#include "core/relative_time.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace sepal {

using namespace entry_detail_parts;

namespace {

constexpr int headerButtonSize = 34;
constexpr int rowButtonSize = 30;
constexpr int historyButtonSize = 26;
constexpr int meterWidth = 260;
constexpr int valueFontSize = tokens::textBody;
constexpr int maxContentWidth = 800;

// Shown word for word in the warning at the bottom of the pane. It names the edit button by its
// label, so a new label there needs a new text here.
const QString weakHint =
    QStringLiteral("Password ini mudah ditebak. Buka Edit, lalu klik ikon kilau untuk membuat "
                   "password acak yang kuat.");

// Websites come from imported files too: only web addresses go to the browser, never a file,
// a script or another program's scheme.
std::optional<QUrl> browserUrl(const QString &website) {
    QString text = website.trimmed();
    if (!text.contains(QStringLiteral("://")))
        text.prepend(QStringLiteral("https://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return std::nullopt;
    return url;
}

// A part of the pane with its own space above, shown or hidden as a whole.
QWidget *section(QWidget *parent, QVBoxLayout *column, int spaceAbove, QVBoxLayout **inner) {
    // The space above is a margin inside the widget and not a spacer in the column, so hiding the
    // widget removes the gap with it.
    auto *widget = new QWidget(parent);
    *inner = new QVBoxLayout(widget);
    (*inner)->setContentsMargins(0, spaceAbove, 0, 0);
    (*inner)->setSpacing(0);
    column->addWidget(widget);
    return widget;
}

} // namespace

EntryDetail::EntryDetail(VaultController &controller, std::function<void()> onDeleted,
                         QWidget *parent)
    : QWidget(parent), _controller(controller), _onDeleted(std::move(onDeleted)) {
    // On a wide window the lines stay at a readable length.
    auto *content = new QWidget;
    content->setMaximumWidth(maxContentWidth);
    auto *page = new ScrollPage(content, QMargins(), ColumnPlacement::left, {}, this);
    page->fill(this);
    QVBoxLayout *column = page->column();
    column->setContentsMargins(tokens::space32, tokens::space28, tokens::space32, tokens::space32);

    // Header: avatar, title and domain, then the actions.
    auto *header = new QHBoxLayout;
    header->setSpacing(tokens::space14);
    _avatar = new EntryAvatar(QString(), 48, content);
    header->addWidget(_avatar, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(tokens::space2);
    _title =
        new ElidedLabel(&AppColors::text, uiFont(tokens::textHeading, QFont::DemiBold), content);
    _title->setObjectName(QStringLiteral("title"));
    // Cut like the title: a long domain must not push the actions out of a narrow pane.
    _domain = new ElidedLabel(&AppColors::textMuted, uiFont(tokens::textBody), content);
    _domain->setObjectName(QStringLiteral("domain"));
    names->addWidget(_title);
    names->addWidget(_domain);
    // The names take the spare width, so the cut labels shrink first and the buttons keep their
    // size.
    header->addLayout(names, 1);
    header->setAlignment(names, Qt::AlignVCenter);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(tokens::space2);
    _favorite = new AppIconButton(QStringLiteral("star"), QString(), headerButtonSize, content);
    _favorite->setObjectName(QStringLiteral("favorite"));
    // The click drops the returned task; a QCoro coroutine runs on without it. The edit and delete
    // buttons work the same way.
    QObject::connect(_favorite, &QAbstractButton::clicked, _favorite, [this] { toggleFavorite(); });
    auto *editButton = new AppIconButton(QStringLiteral("pencil"), QStringLiteral("Edit"),
                                         headerButtonSize, content);
    editButton->setObjectName(QStringLiteral("edit"));
    QObject::connect(editButton, &QAbstractButton::clicked, editButton, [this] { edit(); });
    auto *deleteButton = new AppIconButton(QStringLiteral("trash-2"), QStringLiteral("Hapus"),
                                           headerButtonSize, content);
    deleteButton->setObjectName(QStringLiteral("delete"));
    QObject::connect(deleteButton, &QAbstractButton::clicked, deleteButton, [this] { remove(); });
    actions->addWidget(_favorite);
    actions->addWidget(editButton);
    actions->addWidget(deleteButton);
    header->addLayout(actions);
    column->addLayout(header);

    column->addSpacing(tokens::space20);
    QVBoxLayout *inner = nullptr;

    _pills = new PillFlow(content);
    _pills->setObjectName(QStringLiteral("issues"));
    QWidget *pillSection = section(content, column, 0, &inner);
    pillSection->setObjectName(QStringLiteral("issuesSection"));
    // This section keeps its distance below and not above, so the field box moves up by the whole
    // amount when there are no pills.
    inner->setContentsMargins(0, 0, 0, tokens::space16);
    inner->addWidget(_pills);

    // The field box.
    _box = new FieldBox(content);
    _box->setObjectName(QStringLiteral("fields"));
    column->addWidget(_box);
    const QFont valueFont = uiFont(valueFontSize);

    _usernameRow = new FieldRow(QStringLiteral("Username"), _box);
    _usernameRow->setObjectName(QStringLiteral("usernameRow"));
    _username = new SelectableText(valueFont, _usernameRow);
    _username->setObjectName(QStringLiteral("username"));
    _username->setAccessibleName(QStringLiteral("Username"));
    _usernameRow->value()->addWidget(_username);
    auto *copyUsername = new AppIconButton(QStringLiteral("copy"), QStringLiteral("Salin username"),
                                           rowButtonSize, _usernameRow);
    copyUsername->setObjectName(QStringLiteral("copyUsername"));
    // Reads the entry at the time of the click, so the connection made once here also serves
    // entries set later.
    QObject::connect(copyUsername, &QAbstractButton::clicked, copyUsername, [this] {
        if (_entry)
            copy(_entry->username, QStringLiteral("Username"));
    });
    _usernameRow->addAction(copyUsername);
    _box->rows()->addWidget(_usernameRow);

    _passwordRow = new FieldRow(QStringLiteral("Password"), _box);
    _passwordRow->setObjectName(QStringLiteral("passwordRow"));
    _password = new SelectableText(monospaceFont(valueFontSize), _passwordRow);
    _password->setObjectName(QStringLiteral("password"));
    _password->setAccessibleName(QStringLiteral("Password"));
    // While the password is hidden the text consists of bullets, and copying a selection of those
    // would put useless characters on the clipboard.
    _password->setSecretCopy([this](const QString &selected) {
        if (_passwordShown)
            copy(selected, QStringLiteral("Password"));
    });
    _meter = new StrengthMeter(_passwordRow);
    _meter->setFixedWidth(meterWidth);
    _passwordRow->value()->addWidget(_password);
    _passwordRow->value()->addWidget(_meter);
    _reveal = new AppIconButton(QStringLiteral("eye"), QStringLiteral("Tampilkan"), rowButtonSize,
                                _passwordRow);
    _reveal->setObjectName(QStringLiteral("reveal"));
    QObject::connect(_reveal, &QAbstractButton::clicked, _reveal,
                     [this] { setPasswordShown(!_passwordShown); });
    auto *copyPassword = new AppIconButton(QStringLiteral("copy"), QStringLiteral("Salin password"),
                                           rowButtonSize, _passwordRow);
    copyPassword->setObjectName(QStringLiteral("copyPassword"));
    // Copies from the stored entry and not from the label, so it works without revealing the
    // password.
    QObject::connect(copyPassword, &QAbstractButton::clicked, copyPassword, [this] {
        if (_entry)
            copy(_entry->password, QStringLiteral("Password"));
    });
    _passwordRow->addAction(_reveal);
    _passwordRow->addAction(copyPassword);
    _box->rows()->addWidget(_passwordRow);

    // The row asks the controller for the time through this function. It holds a reference, so the
    // controller must outlive the row.
    _totpRow = new TotpRow([&controller] { return controller.now(); }, _box);
    _totpRow->setObjectName(QStringLiteral("totpRow"));
    _box->rows()->addWidget(_totpRow);

    _websiteRow = new FieldRow(QStringLiteral("Website"), _box);
    _websiteRow->setObjectName(QStringLiteral("websiteRow"));
    _website = new ElidedLabel(&AppColors::text, valueFont, _websiteRow);
    _website->setObjectName(QStringLiteral("website"));
    _websiteRow->value()->addWidget(_website);
    auto *open = new AppIconButton(QStringLiteral("external-link"),
                                   QStringLiteral("Buka di browser"), rowButtonSize, _websiteRow);
    open->setObjectName(QStringLiteral("open"));
    QObject::connect(open, &QAbstractButton::clicked, open, [this] { openWebsite(); });
    _websiteRow->addAction(open);
    _box->rows()->addWidget(_websiteRow);

    // Notes.
    _notesSection = section(content, column, 24, &inner);
    _notesSection->setObjectName(QStringLiteral("notesSection"));
    inner->addWidget(new FieldLabel(QStringLiteral("Catatan"), _notesSection));
    inner->addSpacing(tokens::space6);
    _notes = new SelectableText(valueFont, _notesSection);
    _notes->setObjectName(QStringLiteral("notes"));
    _notes->setAccessibleName(QStringLiteral("Catatan"));
    inner->addWidget(_notes);

    // Footer line.
    section(content, column, 20, &inner);
    _footer = new ThemedLabel(QString(), &AppColors::textMuted, tokens::textSmall, content);
    _footer->setObjectName(QStringLiteral("footer"));
    _footer->setWordWrap(true);
    inner->addWidget(_footer);

    // History.
    QWidget *historySection = section(content, column, 14, &inner);
    historySection->setObjectName(QStringLiteral("historySection"));
    _historyToggle = new HistoryToggle(historySection);
    _historyToggle->setObjectName(QStringLiteral("historyToggle"));
    connect(_historyToggle, &HistoryToggle::clicked, this,
            [this] { setHistoryExpanded(!_historyExpanded); });
    inner->addWidget(_historyToggle);
    _historyBox = new FieldBox(historySection);
    _historyBox->setObjectName(QStringLiteral("history"));
    inner->addSpacing(tokens::space6);
    inner->addWidget(_historyBox);

    // Weak password hint.
    _weakHint = section(content, column, 20, &inner);
    _weakHint->setObjectName(QStringLiteral("weakHint"));
    inner->addWidget(new WarningNote(weakHint, _weakHint));

    // Takes up spare height, so the sections stay together at the top of a tall pane.
    column->addStretch();

    // The home screen hands over each new value; this keeps the pills and the footer right even
    // when a change reaches the controller first.
    connect(&_controller, &VaultController::changed, this, [this] {
        if (!_entry)
            return;
        // If the entry is no longer in the vault, the pane keeps its last content; taking it away
        // is left to the delete callback.
        if (const std::optional<Entry> current = _controller.byId(_entry->id))
            setEntry(*current);
    });
}

void EntryDetail::setEntry(const Entry &entry) {
    // Another entry starts with its password hidden and its history closed, so a reveal does not
    // carry over. A new version of the same entry keeps both as they are, so saving or marking a
    // favourite does not close what the user has opened. The comparison needs the old id and so
    // comes before the assignment.
    if (!_entry || _entry->id != entry.id) {
        _passwordShown = false;
        _historyExpanded = false;
    }
    _entry = entry;
    refresh();
}

void EntryDetail::refresh() {
    if (!_entry)
        return;
    // The stored entry is passed on by reference to three parts that can also be refreshed
    // separately, as the theme change does with the header.
    refreshHeader(*_entry);
    refreshFields(*_entry);
    refreshHistory(*_entry);
}

void EntryDetail::refreshHeader(const Entry &entry) {
    _avatar->setTitle(entry.title);
    _title->setText(entry.title);
    const QString domain = entry.domain();
    _domain->setText(domain);
    _domain->setVisible(!domain.isEmpty());
    _favorite->setIcon(entry.favorite ? QStringLiteral("star-filled") : QStringLiteral("star"));
    // The colour is read from the current theme and handed over as a fixed value, so changeEvent
    // has to run this again when the palette changes.
    _favorite->setColor(entry.favorite ? std::optional(AppColors::of(this).warning) : std::nullopt);
    _favorite->setToolTip(entry.favorite ? QStringLiteral("Hapus dari favorit")
                                         : QStringLiteral("Jadikan favorit"));

    QList<std::pair<QString, QColor AppColors::*>> pills;
    QStringList labels;
    const IssueSet issues =
        HealthReport::issuesOfEntry(_controller.entries(), entry, _controller.now());
    for (const Issue issue : issues.toList()) {
        // Age alone is a warning; the other issues are shown in the danger colour.
        pills.append(
            {issueLabel(issue), issue == Issue::old ? &AppColors::warning : &AppColors::danger});
        labels.append(issueLabel(issue));
    }
    // The colour follows from the issue, so equal labels mean equal pills and the existing ones
    // can stay.
    if (labels != _pills->labels())
        _pills->setPills(pills);
    // Adding the pills to the section's layout made the section their parent, so this hides its
    // bottom margin along with them.
    _pills->parentWidget()->setVisible(!pills.isEmpty());
}

void EntryDetail::refreshFields(const Entry &entry) {
    _username->setText(entry.username);
    // The number of bullets is a constant, so the hidden text does not give away the length of the
    // password.
    _password->setText(_passwordShown ? entry.password : QString(hiddenBullets, QChar(0x2022)));
    // The meter rates the real password even while the text shows bullets.
    _meter->setPassword(entry.password);
    _reveal->setIcon(_passwordShown ? QStringLiteral("eye-off") : QStringLiteral("eye"));
    _reveal->setToolTip(_passwordShown ? QStringLiteral("Sembunyikan")
                                       : QStringLiteral("Tampilkan"));
    _website->setText(entry.url);
    _totpRow->setUri(entry.totp);

    // Becomes true at the first visible row, so a divider is drawn just between two visible rows.
    // With no username but a password and a website, the password row gets no divider and the
    // website row gets one.
    bool above = false;
    for (FieldRow *row :
         {_usernameRow, _passwordRow, static_cast<FieldRow *>(_totpRow), _websiteRow}) {
        const bool shown = row == _usernameRow   ? !entry.username.isEmpty()
                           : row == _passwordRow ? !entry.password.isEmpty()
                           : row == _totpRow     ? !entry.totp.isEmpty()
                                                 : !entry.url.isEmpty();
        row->setVisible(shown);
        row->setDivider(shown && above);
        above = above || shown;
    }
    // With no row at all an empty outline would stand there alone.
    _box->setVisible(above);

    _notes->setText(entry.notes);
    // Notes made of blanks alone count as empty, and the heading disappears with them.
    _notesSection->setVisible(!entry.notes.trimmed().isEmpty());

    const DateTime now = _controller.now();
    QString footer = QStringLiteral("Password diubah ") +
                     relativeTime(entry.passwordChangedAt, now) + QStringLiteral(" · dibuat ") +
                     relativeTime(entry.createdAt, now);
    // A count of exactly zero adds this remark. Other values add nothing to the footer.
    if (entry.breachCount == 0)
        footer += QStringLiteral(" · tidak ditemukan di data bocor");
    _footer->setText(footer);

    // An entry without a password gets no hint, although an empty password would hardly rate as
    // strong.
    _weakHint->setVisible(!entry.password.isEmpty() &&
                          estimateStrength(entry.password) <= Strength::weak);
}

void EntryDetail::refreshHistory(const Entry &entry) {
    _historyToggle->parentWidget()->setVisible(!entry.history.isEmpty());
    _historyToggle->setState(int(entry.history.size()), _historyExpanded);
    _historyBox->setVisible(_historyExpanded && !entry.history.isEmpty());
    // While the history is closed the wanted list is empty, so the old passwords are not kept in
    // row widgets.
    const QList<PasswordHistory> wanted =
        _historyExpanded ? entry.history : QList<PasswordHistory>();
    // Skips the rebuild when nothing relevant changed, which keeps a text selection in the rows
    // alive. The date of the current password takes part because the newest row shows it as its
    // end.
    if (wanted == _historyShown && entry.passwordChangedAt == _historyShownUntil)
        return;
    _historyShown = wanted;
    _historyShownUntil = entry.passwordChangedAt;
    // Deleting at once also takes the rows out of the layout. With a delayed deletion
    // addHistoryRow would still count them and draw a divider above the first new row.
    for (FieldRow *row : _historyBox->findChildren<FieldRow *>(Qt::FindDirectChildrenOnly))
        delete row;
    // A record holds when its password came into use; it stayed in use until the next newer one
    // did, the newest until the current password.
    DateTime until = entry.passwordChangedAt;
    // The list must run from newest to oldest. If the current password dates from March and the
    // records from February and January, the first row says used until March and the second until
    // February.
    for (const PasswordHistory &record : wanted) {
        addHistoryRow(record.password, until);
        until = record.changedAt;
    }
}

void EntryDetail::addHistoryRow(const QString &earlier, const DateTime &until) {
    auto *row = new FieldRow(QString(), _historyBox);
    row->setObjectName(QStringLiteral("historyRow"));
    // The row is not in the layout yet, so the count is zero for the first one, which gets no
    // divider.
    row->setDivider(_historyBox->rows()->count() > 0);
    auto *line = new QHBoxLayout;
    line->setSpacing(tokens::space12);
    auto *password = new SelectableText(monospaceFont(valueFontSize), row);
    password->setObjectName(QStringLiteral("historyPassword"));
    password->setText(earlier);
    // Old passwords are shown in plain text as soon as the history is open, so unlike the main
    // password this needs no test for bullets.
    password->setSecretCopy(
        [this](const QString &selected) { copy(selected, QStringLiteral("Password lama")); });
    auto *usedUntil =
        new ThemedLabel(QStringLiteral("dipakai sampai ") + relativeTime(until, _controller.now()),
                        &AppColors::textMuted, tokens::textSmall, row);
    usedUntil->setObjectName(QStringLiteral("historyUntil"));
    line->addWidget(password, 1);
    line->addWidget(usedUntil, 0, Qt::AlignVCenter);
    row->value()->addLayout(line);
    auto *copyOld =
        new AppIconButton(QStringLiteral("copy"), QStringLiteral("Salin"), historyButtonSize, row);
    copyOld->setObjectName(QStringLiteral("copyHistory"));
    // The old password is captured by value, because the reference passed in does not last until
    // the click.
    QObject::connect(copyOld, &QAbstractButton::clicked, copyOld,
                     [this, earlier] { copy(earlier, QStringLiteral("Password lama")); });
    row->addAction(copyOld);
    _historyBox->rows()->addWidget(row);
    // A widget created under a parent that is already visible starts out hidden, so it has to be
    // shown explicitly.
    row->show();
}

void EntryDetail::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The favourite star carries a colour of the theme in force.
    if (event->type() == QEvent::PaletteChange && _entry)
        refreshHeader(*_entry);
}

// Goes through a full refresh, so the text, the icon and the tooltip change together. The history
// toggle below does likewise.
void EntryDetail::setPasswordShown(bool shown) {
    _passwordShown = shown;
    refresh();
}

void EntryDetail::setHistoryExpanded(bool expanded) {
    _historyExpanded = expanded;
    refresh();
}

void EntryDetail::openWebsite() {
    if (!_entry)
        return;
    // An address that browserUrl refuses makes the click do nothing.
    if (const std::optional<QUrl> url = browserUrl(_entry->url))
        openUrl(*url);
}

void EntryDetail::copy(const QString &value, const QString &label) {
    // Builds a message such as "Username disalin" followed by the notice about the clipboard. No
    // duration is passed along, so the 30 seconds in the text must be kept in step with the actual
    // clearing by hand.
    copyConfirmed(this, value,
                  label + QStringLiteral(" disalin · dihapus dari clipboard dalam 30 detik"));
}

QCoro::Task<> EntryDetail::toggleFavorite() {
    if (!_entry)
        co_return;
    try {
        // Sends just the id. The star changes when the controller's change signal leads back to
        // setEntry.
        co_await _controller.toggleFavorite(_entry->id);
    } catch (const std::exception &) {
        // The controller has announced the failed save; the change stays on screen.
    }
}

QCoro::Task<> EntryDetail::edit() {
    if (!_entry)
        co_return;
    QPointer<EntryDetail> self = this;
    // The save below must go ahead even if the pane is gone, so from here on the coroutine reaches
    // the controller through this reference and not through the pane.
    VaultController &controller = _controller;
    // The clock function captures the controller and not the pane, since the editor may ask for
    // the time after the pane has been replaced. An empty result means that there is nothing to
    // save.
    const std::optional<Entry> edited =
        co_await showEntryEditor(this, *_entry, [&controller] { return controller.now(); });
    if (!edited)
        co_return;
    // Sent before the save, so a listener knows which entry is meant by the time the controller
    // reports the change.
    if (self)
        emit self->editAccepted(edited->id);
    try {
        co_await controller.upsert(*edited);
    } catch (const std::exception &) {
        // The controller has announced the failed save; the change stays on screen.
    }
}

QCoro::Task<> EntryDetail::remove() {
    if (!_entry)
        co_return;
    QPointer<EntryDetail> self = this;
    VaultController &controller = _controller;
    // The pane may be given another entry while the question is open. The copy makes sure that the
    // entry named in the question is the one removed.
    const Entry entry = *_entry;
    const bool confirmed =
        co_await confirm(this, QStringLiteral("Entri ini akan dihapus permanen dari vault."),
                         QStringLiteral("Hapus \"%1\"?").arg(entry.title));
    // Unlike an edit, a deletion is dropped if the pane disappeared while the question was open.
    if (!confirmed || !self)
        co_return;
    try {
        co_await controller.remove(entry.id);
    } catch (const std::exception &) {
        // The controller has announced the failed save; the entry is gone from the list.
    }
    // The wait for the removal is a second chance for the pane to vanish, so the pointer is tested
    // again before the callback is read from it.
    if (!self)
        co_return;
    // The home screen may replace this pane from inside the callback.
    const std::function<void()> onDeleted = self->_onDeleted;
    // The callback is optional. As it is called through a local copy, it stays valid even if it
    // destroys the pane that held the original.
    if (onDeleted)
        onDeleted();
}

} // namespace sepal
