// The home screen: empty, with a few and with many logins, each tool section, the update banner.
#include "shooter.h"

#include "ui/controls/app_text_field.h"
#include "ui/screens/entry_list.h"
#include "ui/screens/home_screen.h"

using namespace sepal;
using namespace sepal::test;

namespace {

// Answers that there is no update, for the pictures that should be without the banner.
QCoro::Task<std::optional<AppUpdate>> noUpdate() {
    co_return std::nullopt;
}

// Offers a made-up release, so the banner can be pictured without asking a real feed.
QCoro::Task<std::optional<AppUpdate>> anUpdate() {
    co_return AppUpdate{QStringLiteral("1.1.0"), QStringLiteral("https://sepal.example/unduh")};
}

// An open vault in a shown shell; the feed answers as asked.
struct HomeScene : Shooter::Scene {
    // The feed is chosen before create() brings up the home screen. Only homeUpdate() asks for the
    // one that has an update.
    explicit HomeScene(Brightness brightness, bool update = false) : Scene(brightness) {
        HomeOptions options;
        options.checkUpdate = update ? anUpdate : noUpdate;
        shell.setHomeOptions(options);
        vault.init();
        QCoro::waitFor(vault.controller->create(goodPassword));
    }
    HomeScreen *home() { return qobject_cast<HomeScreen *>(shell.currentScreen()); }

    // The age counts in days back from the vault's clock: 500 gives an entry created 500 days ago,
    // 0 one created right now. Nothing is stored until the result is passed to the controller.
    Entry entry(const QString &title, const QString &username, const QString &password,
                const QString &url, qint64 ageDays = 3) {
        return Entry::create(
            {.title = title, .username = username, .password = password, .url = url},
            vault.now.addUsecs(-ageDays * usecsPerDay));
    }
};

// The vault is created but gets no entries, so this is what a new user sees first.
void homeEmpty(Shooter &shooter) {
    HomeScene scene(shooter.brightness());
    shooter.save(&scene.shell, QStringLiteral("home-empty"));
}

// Three logins that differ in what they show: a favourite, one 500 days old, and one without a
// username.
void homeThree(Shooter &shooter) {
    HomeScene scene(shooter.brightness());
    Entry mail =
        scene.entry(QStringLiteral("Gmail"), QStringLiteral("ana.putri@gmail.com"),
                    QStringLiteral("Vq7#pLm2!xRt9@wZ"), QStringLiteral("https://mail.google.com"));
    mail.favorite = true;
    QCoro::waitFor(scene.vault.controller->addAll(
        {mail,
         scene.entry(QStringLiteral("BCA KlikBCA"), QStringLiteral("anaputri88"),
                     QStringLiteral("sayang123"), QStringLiteral("https://klikbca.com"), 500),
         scene.entry(QStringLiteral("GitHub"), QString(), QStringLiteral("k9$Lw2@pQ7!zRt4x"),
                     QStringLiteral("https://github.com/login"))}));
    HomeScreen *home = scene.home();
    // The list is driven from the search field, as a user would do it: the two Down keys go to its
    // editor and not to the list.
    home->listPane()->searchField()->focusEditor();
    QTest::keyClick(home->listPane()->searchField()->editor(), Qt::Key_Down);
    QTest::keyClick(home->listPane()->searchField()->editor(), Qt::Key_Down);
    shooter.save(&scene.shell, QStringLiteral("home-three"));
    // Gmail is the only favourite of the three, so this section has a single entry.
    home->select(Section::favorites);
    shooter.save(&scene.shell, QStringLiteral("home-favorites"));
}

void homeThousandSearch(Shooter &shooter) {
    HomeScene scene(shooter.brightness());
    QList<Entry> entries;
    const char *sites[] = {"Tokopedia", "Shopee",  "Gojek",   "Grab",  "Traveloka",
                           "Netflix",   "Spotify", "Dropbox", "Slack", "Zoom"};
    for (int i = 0; i < 1000; ++i) {
        Entry entry =
            scene.entry(QStringLiteral("%1 %2").arg(QString::fromLatin1(sites[i % 10])).arg(i),
                        i % 4 == 0 ? QString() : QStringLiteral("user%1@mail.example").arg(i),
                        QStringLiteral("Kuat-%1-Rahasia!q").arg(i * 7919),
                        QStringLiteral("https://%1.example").arg(i), i % 40);
        entry.favorite = i % 7 == 0;
        entries.append(entry);
    }
    // Stored as one batch and awaited, so the whole list is there for the first picture.
    QCoro::waitFor(scene.vault.controller->addAll(entries));
    shooter.save(&scene.shell, QStringLiteral("home-thousand"));
    HomeScreen *home = scene.home();
    home->listPane()->searchField()->focusEditor();
    // Grab has the numbers ending in 3, so eleven titles begin this way: Grab 13 and Grab 103 to
    // Grab 193. The space is part of the text typed.
    QTest::keyClicks(home->listPane()->searchField()->editor(), QStringLiteral("grab 1"));
    QTest::keyClick(home->listPane()->searchField()->editor(), Qt::Key_Down);
    shooter.save(&scene.shell, QStringLiteral("home-thousand-search"));
}

// One vault serves all three sections. Its two logins are unlike, one with a simple password 500
// days old and one with a strong recent one.
void homeSections(Shooter &shooter) {
    HomeScene scene(shooter.brightness());
    QCoro::waitFor(scene.vault.controller->addAll(
        {scene.entry(QStringLiteral("BCA KlikBCA"), QStringLiteral("anaputri88"),
                     QStringLiteral("sayang123"), QStringLiteral("https://klikbca.com"), 500),
         scene.entry(QStringLiteral("Gmail"), QStringLiteral("ana.putri@gmail.com"),
                     QStringLiteral("Vq7#pLm2!xRt9@wZ"),
                     QStringLiteral("https://mail.google.com"))}));
    // Pairs each section with the name of its picture; another section needs only another row.
    const std::pair<Section, const char *> sections[] = {{Section::health, "home-health"},
                                                         {Section::generator, "home-generator"},
                                                         {Section::security, "home-security"}};
    for (const auto &[section, name] : sections) {
        scene.home()->select(section);
        shooter.save(&scene.shell, QString::fromLatin1(name));
    }
}

// The single login keeps the list from being empty, so the banner is seen above ordinary content.
void homeUpdate(Shooter &shooter) {
    HomeScene scene(shooter.brightness(), true);
    QCoro::waitFor(scene.vault.controller->upsert(scene.entry(
        QStringLiteral("Gmail"), QStringLiteral("ana.putri@gmail.com"),
        QStringLiteral("Vq7#pLm2!xRt9@wZ"), QStringLiteral("https://mail.google.com"))));
    shooter.save(&scene.shell, QStringLiteral("home-update"));
}

} // namespace

// Nothing in this file calls the scene functions, so a new one has to be named here as well.
SEPAL_SCENE(homeEmpty);
SEPAL_SCENE(homeThree);
SEPAL_SCENE(homeThousandSearch);
SEPAL_SCENE(homeSections);
SEPAL_SCENE(homeUpdate);
