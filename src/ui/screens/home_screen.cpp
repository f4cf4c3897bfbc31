#include "ui/screens/home_screen.h"

#include "ui/controls/about_dialog.h"
#include "ui/controls/app_text_field.h"
#include "ui/controls/copy_confirmed.h"
#include "ui/controls/error_text.h"
#include "ui/controls/overlay.h"
#include "ui/controls/toast.h"
#include "ui/screens/entry_editor.h"
#include "ui/screens/entry_list.h"
#include "ui/screens/generator_view.h"
#include "ui/screens/health_view.h"
#include "ui/screens/home_detail_pane.h"
#include "ui/screens/home_sidebar.h"
#include "ui/screens/import_dialog.h"
#include "ui/screens/security_view.h"
#include "ui/shell/platform.h"
#include "ui/shell/theme.h"

#include "core/health.h"
#include "core/totp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace sepal {

namespace {

// A thin vertical line between the columns.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), AppColors::of(this).border);
    }
};

bool isListSection(Section section) {
    return section == Section::all || section == Section::favorites;
}

const QString touchIdResetNotice = QStringLiteral(
    "Touch ID dimatikan karena daftar sidik jari berubah. Aktifkan lagi di Keamanan.");

// Once the screen has faded in.
constexpr auto updateCheckDelay = std::chrono::milliseconds(300);

const QString saveFailedNotice =
    QStringLiteral("Perubahan belum tersimpan: disk penuh atau folder tidak bisa ditulis. "
                   "Perubahan tetap ada di layar dan ikut tersimpan pada simpan berikutnya.");

// Another window holds the vault or has saved it since: the next save would be refused too, so
// the user hears what to do instead of being told it will be saved later.
QString saveFailureText(const std::exception_ptr &failure) {
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const VaultInUseError &error) {
            return userMessage(error);
        } catch (const VaultChangedError &error) {
            return userMessage(error);
        } catch (...) {
        }
    }
    return saveFailedNotice;
}

} // namespace

HomeScreen::HomeScreen(VaultController &controller, HomeOptions options, QWidget *parent)
    : QWidget(parent), _controller(controller), _options(std::move(options)),
      _sidebar(new HomeSidebar(this)), _content(new QStackedWidget(this)),
      _listPage(new QWidget(_content)), _list(new EntryListPane(_listPage)),
      _detailPane(new HomeDetailPane(
          controller, [this] { _setSelected(std::nullopt); }, _listPage)) {
    setObjectName(QStringLiteral("homeScreen"));
    setAutoFillBackground(true);

    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(_sidebar);
    columns->addWidget(new Divider(this));
    columns->addWidget(_content, 1);

    auto *panes = new QHBoxLayout(_listPage);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    panes->addWidget(_list);
    panes->addWidget(new Divider(_listPage));
    panes->addWidget(_detailPane, 1);
    _content->addWidget(_listPage);

    connect(_sidebar, &HomeSidebar::sectionChosen, this, &HomeScreen::select);
    connect(_sidebar, &HomeSidebar::lockRequested, this, [this] { _controller.lock(false); });
    connect(_sidebar, &HomeSidebar::aboutRequested, this, [this] { showAbout(this); });
    connect(_list, &EntryListPane::searchChanged, this, &HomeScreen::_onSearchChanged);
    connect(_list, &EntryListPane::entryClicked, this,
            [this](const QString &id) { _setSelected(id); });
    connect(_list, &EntryListPane::addRequested, this, [this] { _add(); });
    connect(_list, &EntryListPane::importRequested, this, [this] { _import(); });
    connect(_list, &EntryListPane::moveRequested, this, &HomeScreen::_moveSelection);
    connect(_list, &EntryListPane::copyRequested, this, [this] { _copySelected(); });
    connect(_detailPane, &HomeDetailPane::addRequested, this, [this] { _add(); });
    connect(_detailPane, &HomeDetailPane::importRequested, this, [this] { _import(); });
    // An entry displayed only as the first of the list would give way to another once its new
    // title sorts it elsewhere; the edited entry stays.
    connect(_detailPane, &HomeDetailPane::editAccepted, this, [this](const QString &id) {
        _selected = id;
        _revealSelected = true;
    });
    connect(&_controller, &VaultController::changed, this, &HomeScreen::_refresh);
    connect(&_controller, &VaultController::healthJudged, this, &HomeScreen::_refreshFlagged);
    connect(&_controller, &VaultController::saveFailed, this,
            [this] { showToast(this, saveFailureText(_controller.lastSaveFailure())); });
    connect(&_controller, &VaultController::changeRefused, this, [this] {
        if (const std::optional<std::error_code> &reason = _controller.readOnlyReason())
            showToast(this, readOnlyMessage(*reason));
    });

    _idle.setSingleShot(true);
    _idle.setTimerType(Qt::PreciseTimer);
    _idle.setInterval(_options.idleTimeout);
    connect(&_idle, &QTimer::timeout, this, [this] {
        if (_controller.status() == VaultStatus::unlocked)
            _controller.lock(false);
    });
    // The idle timer hears every key and pointer move of the program; the keyboard map is the
    // screen's own.
    qApp->installEventFilter(this);
    _addShortcuts();

    _refresh();
}

HomeScreen::~HomeScreen() {
    qApp->removeEventFilter(this);
    // The views that share the list's texts go first, so that the list can zero them.
    delete _tool.data();
    delete _detailPane;
}

std::optional<Entry> HomeScreen::displayedEntry() const {
    if (std::optional<Entry> selected = _controller.byId(_selected))
        return selected;
    if (_list->model()->rowCount() > 0)
        return _list->model()->entryAt(0);
    return std::nullopt;
}

void HomeScreen::_refresh() {
    // A lock empties the entries; the screen is on its way out and keeps what it showed. A screen
    // built ahead while the vault is locked waits, empty, for the unlock.
    if (_controller.status() != VaultStatus::unlocked) {
        _idle.stop();
        return;
    }
    const std::optional<std::error_code> &readOnly = _controller.readOnlyReason();
    _sidebar->setNotice(readOnly ? readOnlyMessage(*readOnly) : QString());
    EntryListModel *model = _list->model();
    if (!model->holds(_controller.entries())) {
        _list->setEntries(_controller.entries());
        // An edited entry that sorts elsewhere now is followed there, so it stays in sight.
        if (std::exchange(_revealSelected, false) && _selected)
            _list->scrollToRow(model->rowOf(*_selected));
    }
    _refreshCounts();
    _refreshDetail();
    if (!_opened) {
        _opened = true;
        _resetIdle();
    }
}

void HomeScreen::fillBeforeShown() {
    _refresh();
    // This change is handled: the screen's own slot, later in the same change, hears the next.
    disconnect(&_controller, &VaultController::changed, this, &HomeScreen::_refresh);
    connect(&_controller, &VaultController::changed, this, &HomeScreen::_refresh);
}

void HomeScreen::_refreshCounts() {
    const QList<Entry> &entries = _controller.entries();
    _favorites = int(std::count_if(entries.cbegin(), entries.cend(),
                                   [](const Entry &entry) { return entry.favorite; }));
    _refreshFlagged();
}

// Judging every password takes longer than a frame in a large vault: the controller does it on a
// worker, and the count follows when it is known.
void HomeScreen::_refreshFlagged() {
    if (const std::optional<HealthReport> report = _controller.judgedHealth())
        _flagged = int(report->issues().size());
    _sidebar->setCounts(int(_controller.entries().size()), _favorites, _flagged);
}

void HomeScreen::_refreshDetail() {
    const std::optional<Entry> shown = displayedEntry();
    _list->model()->setDisplayedId(shown ? std::optional(shown->id) : std::nullopt);
    _detailPane->showEntry(shown, _controller.entries().isEmpty());
}

void HomeScreen::_setSelected(std::optional<QString> id) {
    _selected = std::move(id);
    _refreshDetail();
    if (_selected)
        _list->scrollToRow(_list->model()->rowOf(*_selected));
}

void HomeScreen::select(Section section) {
    _setSection(section, true);
}

void HomeScreen::_setSection(Section section, bool reconcileSelection) {
    const QWidget *focus = QApplication::focusWidget();
    const bool focusInContent = focus && _content->isAncestorOf(focus);
    _section = section;
    _sidebar->setSection(section);
    if (isListSection(section)) {
        EntryListModel *model = _list->model();
        model->setFilter(section == Section::favorites, _list->searchText());
        _list->refresh();
        if (reconcileSelection && (!_selected || model->rowOf(*_selected) < 0))
            _selected = model->rowCount() > 0 ? std::optional(model->entryAt(0).id) : std::nullopt;
    }
    _showTool(section);
    _refreshDetail();
    // The focus was in a page that is now hidden: keep it on the screen, so the shortcuts still
    // act, and off the sidebar item Qt passes it on to, which the user did not choose.
    const QWidget *now = QApplication::focusWidget();
    if (focusInContent && (!now || !now->isVisible() || !_content->isAncestorOf(now)))
        setFocus(Qt::OtherFocusReason);
}

void HomeScreen::_showTool(Section section) {
    if (isListSection(section) || (_tool && _toolSection != section)) {
        // Later: the old view's own handler may be what is running now.
        if (_tool) {
            _content->removeWidget(_tool);
            _tool->hide();
            _tool->deleteLater();
            _tool = nullptr;
        }
    }
    if (isListSection(section)) {
        _content->setCurrentWidget(_listPage);
        return;
    }
    if (!_tool) {
        _toolSection = section;
        if (section == Section::health)
            _tool = new HealthView(
                _controller, [this](const QString &id) { openEntry(id); }, _content);
        else if (section == Section::generator)
            _tool = new GeneratorView(_content);
        else
            _tool = new SecurityView(_controller, _content);
        _content->addWidget(_tool);
    }
    _content->setCurrentWidget(_tool);
}

void HomeScreen::_onSearchChanged(const QString &text) {
    _list->model()->setFilter(_section == Section::favorites, text);
    _list->refresh();
    // The results from the first, which is the one displayed.
    _list->view()->scrollToTop();
    _refreshDetail();
}

void HomeScreen::_moveSelection(int step) {
    const EntryListModel *model = _list->model();
    const int count = model->rowCount();
    if (count == 0)
        return;
    const int at = _selected ? model->rowOf(*_selected) : -1;
    _setSelected(model->entryAt(std::clamp(at + step, 0, count - 1)).id);
}

void HomeScreen::focusSearch() {
    if (!isListSection(_section))
        select(Section::all);
    _list->searchField()->focusEditor();
    _list->searchField()->lineEdit()->selectAll();
}

void HomeScreen::openEntry(const QString &id) {
    _selected = id;
    _list->clearSearch();
    _setSection(Section::all, false);
    _setSelected(id);
}

QCoro::Task<> HomeScreen::_copySelected(bool username) {
    const std::optional<Entry> entry = _controller.byId(_selected);
    if (!entry)
        co_return;
    const QString value = username ? entry->username : entry->password;
    if (value.isEmpty())
        co_return;
    QCoro::Task<> copy =
        copyConfirmed(this, value,
                      (username ? QStringLiteral("Username") : QStringLiteral("Password")) + u' ' +
                          entry->title + QStringLiteral(" disalin · dihapus dalam 30 detik"));
    co_await copy;
}

QCoro::Task<> HomeScreen::_copySelectedCode() {
    const std::optional<Entry> entry = _controller.byId(_selected);
    if (!entry)
        co_return;
    const std::optional<totp::Code> code = totp::codeAt(entry->totp, _controller.now());
    if (!code)
        co_return;
    QCoro::Task<> copy = copyConfirmed(this, code->digits,
                                       QStringLiteral("Kode 2FA ") + entry->title +
                                           QStringLiteral(" disalin · dihapus dalam 30 detik"));
    co_await copy;
}

QCoro::Task<> HomeScreen::_add() {
    QPointer<HomeScreen> self = this;
    const std::optional<Entry> entry = co_await showEntryEditor(this);
    if (!entry || !self)
        co_return;
    try {
        co_await _controller.upsert(*entry);
    } catch (const std::exception &) {
        // The save-failed notice has told the user; the entry stays in the list.
    }
    if (!self || _controller.status() != VaultStatus::unlocked)
        co_return;
    const bool staysInFavorites = _section == Section::favorites && entry->favorite;
    _selected = entry->id;
    _list->clearSearch();
    _setSection(staysInFavorites ? Section::favorites : Section::all, false);
    _setSelected(entry->id);
}

QCoro::Task<> HomeScreen::_import() {
    QPointer<HomeScreen> self = this;
    try {
        co_await showImportDialog(this, _controller);
    } catch (const std::exception &) {
        // The dialog reports its own failures; a save failure has its notice.
    }
    if (!self || _controller.status() != VaultStatus::unlocked)
        co_return;
    _setSection(Section::all, false);
}

QCoro::Task<> HomeScreen::_checkForUpdate() {
    QPointer<HomeScreen> self = this;
    std::optional<AppUpdate> update;
    try {
        update = co_await _options.checkUpdate();
    } catch (const std::exception &) {
        co_return;
    }
    if (!self || !update)
        co_return;
    _update = update;
    _sidebar->setUpdate(_update);
}

void HomeScreen::_addShortcuts() {
    const auto add = [this](Qt::Key key, bool shift, std::function<void()> action) {
        // The toolkit also matches the keypad's digits, which carry a modifier of their own.
        auto *shortcut = new QShortcut(primaryShortcut(key, shift), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action = std::move(action)] {
            // A dialog over the screen keeps its keys; a locked vault offers nothing.
            if (_controller.status() == VaultStatus::unlocked && !_dialogOpen())
                action();
        });
    };
    add(Qt::Key_N, false, [this] { _add(); });
    add(Qt::Key_I, true, [this] { _import(); });
    add(Qt::Key_F, false, [this] { focusSearch(); });
    add(Qt::Key_L, false, [this] { _controller.lock(false); });
    add(Qt::Key_L, true, [this] { _controller.lock(true); });
    add(Qt::Key_C, true, [this] { _copySelected(); });
    add(Qt::Key_U, true, [this] { _copySelected(true); });
    add(Qt::Key_T, true, [this] { _copySelectedCode(); });
    for (std::size_t i = 0; i < sections.size(); ++i)
        add(Qt::Key(Qt::Key_1 + int(i)), false, [this, section = sections[i]] { select(section); });
}

bool HomeScreen::_dialogOpen() const {
    return hasOpenDialog(this);
}

bool HomeScreen::_isPointerOverHome(QObject *watched, QEvent *event) const {
    if (event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
        return false;
    if (_dialogOpen())
        return false;
    if (watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        return widget == this || isAncestorOf(widget);
    }
    // The window sees the pointer first, also over widgets that do not track it.
    if (watched->isWindowType() && watched == window()->windowHandle()) {
        const QPoint global = static_cast<QSinglePointEvent *>(event)->globalPosition().toPoint();
        const QWidget *under = window()->childAt(window()->mapFromGlobal(global));
        return under && (under == this || isAncestorOf(under));
    }
    return false;
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        _resetIdle();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (_isPointerOverHome(watched, event))
            _resetIdle();
        break;
    default:
        break;
    }
    return false;
}

void HomeScreen::_resetIdle() {
    if (_controller.status() == VaultStatus::unlocked)
        _idle.start();
}

void HomeScreen::keyPressEvent(QKeyEvent *event) {
    // Right after an unlock the screen itself holds the focus: the arrows move the selection as
    // they do from the search field, without a click first.
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    if (step == 0 || QApplication::focusWidget() != this || !isListSection(_section) ||
        (event->modifiers() & ~Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    _moveSelection(step);
}

void HomeScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_shownOnce)
        return;
    _shownOnce = true;
    setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, &HomeScreen::_firstFrame);
    // Starting the network takes a few milliseconds, which the screen's appearance should not
    // wait for.
    QTimer::singleShot(updateCheckDelay, this, [this] {
        if (_controller.status() == VaultStatus::unlocked && _controller.settings().checkUpdates)
            _checkForUpdate();
    });
}

void HomeScreen::_firstFrame() {
    if (!_controller.touchIdWasReset())
        return;
    _controller.clearTouchIdWasReset();
    showToast(this, touchIdResetNotice);
}

} // namespace sepal
