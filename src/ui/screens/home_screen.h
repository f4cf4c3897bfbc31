#pragma once

#include "core/app_info.h"
#include "core/vault_controller.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QStackedWidget;

namespace sepal {

class EntryListPane;
class HomeDetailPane;
class HomeSidebar;

enum class Section { all, favorites, health, generator, security };

// Every section in the sidebar's order, which is also the order of their number keys.
inline constexpr std::array<Section, 5> sections{Section::all, Section::favorites, Section::health,
                                                 Section::generator, Section::security};

// What the home screen is built with; tests shorten the idle time and stand in for the feed.
struct HomeOptions {
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(300);
    std::function<QCoro::Task<std::optional<AppUpdate>>()> checkUpdate = [] {
        return checkForUpdate();
    };
};

// The hub after unlocking: sidebar, entry list and detail or one tool view; the keyboard map of
// the window, the idle lock, the update banner and the notices.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    HomeScreen(VaultController &controller, HomeOptions options = {}, QWidget *parent = nullptr);
    ~HomeScreen() override;

    Section section() const { return _section; }
    std::optional<QString> selectedId() const { return _selected; }
    // The entry the detail pane shows: the selected one, else the first visible one.
    std::optional<Entry> displayedEntry() const;
    bool isIdleTimerActive() const { return _idle.isActive(); }
    int idleRemainingMs() const { return _idle.remainingTime(); }

    HomeSidebar *sidebar() const { return _sidebar; }
    EntryListPane *listPane() const { return _list; }
    // The tool view of the current section; null for the list sections.
    QWidget *toolView() const { return _tool; }
    HomeDetailPane *detailPane() const { return _detailPane; }

    // Chooses a section; in the list sections the selection moves to the first visible entry
    // when the search hides it.
    void select(Section section);
    void focusSearch();
    // The action the health view is given: the login in the list, with the search cleared.
    void openEntry(const QString &id);
    // Fills a screen built ahead with the vault's entries while it is still hidden: the shell
    // calls it on the change that unlocked, before it shows the screen. Hidden, the parts that
    // show or hide on the way ask the display server nothing (where the pointer is, for each)
    // and mark nothing for drawing.
    void fillBeforeShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _refresh();
    void _refreshCounts();
    void _refreshFlagged();
    void _refreshDetail();
    void _setSelected(std::optional<QString> id);
    void _setSection(Section section, bool reconcileSelection);
    void _onSearchChanged(const QString &text);
    void _moveSelection(int step);
    void _showTool(Section section);
    void _addShortcuts();
    bool _dialogOpen() const;
    bool _isPointerOverHome(QObject *watched, QEvent *event) const;
    void _resetIdle();
    void _firstFrame();

    QCoro::Task<> _copySelected(bool username = false);
    // The current two-factor code of the selected entry, under the same rules.
    QCoro::Task<> _copySelectedCode();
    QCoro::Task<> _add();
    QCoro::Task<> _import();
    QCoro::Task<> _checkForUpdate();

    VaultController &_controller;
    HomeOptions _options;
    Section _section = Section::all;
    Section _toolSection = Section::all;
    std::optional<QString> _selected;
    std::optional<AppUpdate> _update;
    int _favorites = 0;
    int _flagged = 0;
    QTimer _idle;
    bool _shownOnce = false;
    // Filled with the vault's entries once; a screen built ahead waits for the unlock.
    bool _opened = false;
    // Set by an accepted edit until the list holds the saved entry.
    bool _revealSelected = false;

    HomeSidebar *_sidebar;
    QStackedWidget *_content;
    QWidget *_listPage;
    EntryListPane *_list;
    HomeDetailPane *_detailPane;
    QPointer<QWidget> _tool;
};

} // namespace sepal
