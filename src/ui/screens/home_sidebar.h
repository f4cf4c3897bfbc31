#pragma once

#include "core/app_info.h"
#include "ui/screens/home_screen.h"

#include <QLabel>
#include <QWidget>

#include <array>
#include <optional>

class QVBoxLayout;

namespace sepal {

class DeveloperMark;

// The home screen's left column: the sections with their counts, the update banner, the lock and
// the maker mark.
class HomeSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 210;

    explicit HomeSidebar(QWidget *parent = nullptr);

    void setSection(Section section);
    void setCounts(int all, int favorites, int flagged);
    void setUpdate(const std::optional<AppUpdate> &update);
    // A standing line above the banner; hidden while empty.
    void setNotice(const QString &text);
    QLabel *notice() const { return _notice; }

    // The item of a section, the lock item, the banner (null while no update is known).
    QWidget *item(Section section) const;
    QWidget *lockItem() const { return _lock; }
    QWidget *banner() const { return _banner; }
    DeveloperMark *makerMark() const { return _maker; }
    // The trailing text of a section's item; empty when none is shown.
    QString countText(Section section) const;

signals:
    void sectionChosen(Section section);
    void lockRequested();
    void aboutRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QWidget *, sections.size()> _items{};
    QWidget *_lock;
    QWidget *_banner = nullptr;
    QLabel *_notice;
    QVBoxLayout *_bannerSlot;
    DeveloperMark *_maker;
};

} // namespace sepal
