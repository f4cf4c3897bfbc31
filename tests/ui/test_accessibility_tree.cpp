// What assistive technology reads of every screen and dialog: each control with its role, name
// and state, every field named by its label.
#include "ui/home_harness.h"

#include "ui/controls/about_dialog.h"
#include "ui/controls/accessibility.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/strength_meter.h"
#include "ui/controls/themed_label.h"
#include "ui/screens/change_master_dialog.h"
#include "ui/screens/entry_detail_parts.h"
#include "ui/screens/entry_editor.h"
#include "ui/screens/import_dialog.h"
#include "ui/screens/pin_dialog.h"
#include "ui/screens/setup_screen.h"
#include "ui/screens/unlock_screen.h"
#include "ui/shell/platform.h"

#include <QAccessible>
#include <QFile>
#include <QListView>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace sepal;
using namespace sepal::test;

namespace {

// One accessible object as it was when the tree was read. Role, name and state are copied values,
// while object is a plain pointer that owns nothing, so it may be used only as long as the screen
// or dialog it came from is alive.
struct Node {
    QAccessible::Role role;
    QString name;
    QAccessible::State state;
    QObject *object;
};

// Picks the roles that fail the test when their name is blank. Texts, dialogs and alerts fall to
// the default, so an empty one of those is not reported. A role added here should also get a word
// in roleName, or it is printed as a number.
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::List:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// Collects the tree depth first, a parent before its children. An invisible node ends the descent,
// so whatever lies below it is left out as well, and a hidden page adds nothing to the list.
void walk(QAccessibleInterface *node, QList<Node> &out) {
    // The order matters: the pointer is tested before isValid, and the state is read only from a
    // valid interface. A null node is simply skipped.
    if (!node || !node->isValid() || node->state().invisible)
        return;
    out.append({node->role(), node->text(QAccessible::Name), node->state(), node->object()});
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out);
}

// A null root is allowed: Qt answers it with a null interface, walk returns at once and the list
// is empty. A dialog that did not open therefore shows up as the first expected control not being
// found.
QList<Node> readTree(QWidget *root) {
    QList<Node> nodes;
    walk(QAccessible::queryAccessibleInterface(root), nodes);
    return nodes;
}

// These words are the prefixes of the expected strings in the data rows, so changing one here
// means changing it in the rows too. A role without a word becomes "role" and its number, which
// keeps a failure message readable.
QString roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
        return QStringLiteral("button");
    case QAccessible::CheckBox:
        return QStringLiteral("check");
    case QAccessible::RadioButton:
        return QStringLiteral("radio");
    case QAccessible::PageTab:
        return QStringLiteral("tab");
    case QAccessible::EditableText:
        return QStringLiteral("field");
    case QAccessible::Slider:
        return QStringLiteral("slider");
    case QAccessible::ListItem:
        return QStringLiteral("item");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::Dialog:
        return QStringLiteral("dialog");
    case QAccessible::StaticText:
        return QStringLiteral("text");
    case QAccessible::AlertMessage:
        return QStringLiteral("alert");
    case QAccessible::Link:
        return QStringLiteral("link");
    default:
        return QStringLiteral("role %1").arg(int(role));
    }
}

// "button:Simpan", with "[off]" for a disabled control, "[on]" for a ticked or selected one and
// "[busy]".
QString describe(const Node &node) {
    // The suffixes are added in a fixed order, so a disabled ticked box named X reads
    // "check:X[off][on]". The rows are compared with the whole string: a button that is
    // unexpectedly disabled no longer matches "button:Edit".
    QString text = roleName(node.role) + u':' + node.name;
    if (node.state.disabled)
        text += QStringLiteral("[off]");
    // Ticked boxes report checked while tabs and list items may report selected, so both flags
    // lead to the same mark, and a node with both still gets it once.
    if (node.state.checked || node.state.selected)
        text += QStringLiteral("[on]");
    if (node.state.busy)
        text += QStringLiteral("[busy]");
    return text;
}

// A home screen with two entries, the first displayed.
void fillVault(HomeHarness &h) {
    // GitHub is added first, yet the tests expect Bank to lead the list: the first arrow press is
    // heard as "Bank, ana", and the home row looks for Bank's address among the displayed details.
    h.add(QStringLiteral("GitHub"), QStringLiteral("ana@example.com"),
          QStringLiteral("Kebun-Teh-Pagi-27"), QStringLiteral("https://github.com"));
    // The health row expects a score of 70 for exactly these two entries, so other passwords here
    // can change that number.
    h.add(QStringLiteral("Bank"), QStringLiteral("ana"), QStringLiteral("x"),
          QStringLiteral("https://bank.example/masuk"));
}

// Waits, with events running, until the home screen has an open dialog, and gives null if none
// appears within Qt's default timeout. The result belongs to the home screen. It is the first
// overlay found, so callers open one dialog at a time.
DialogOverlay *openDialog(HomeHarness &h) {
    if (!QTest::qWaitFor([&h] { return hasOpenDialog(h.home()); }))
        return nullptr;
    return h.home()->findChild<DialogOverlay *>();
}

} // namespace

class TestAccessibilityTree : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, so the accessibility support is in place
    // before a test asks for its first interface.
    void initTestCase() { installAccessibility(); }

    // Every screen and dialog: the controls a screen reader must find, by role and name; none of
    // its controls is unnamed, and nothing that takes the focus is a bare "filler".
    void everyControlHasRoleAndName_data() {
        // The first column selects the branch that the test takes to reach the screen, the second
        // lists what must be found there. Each string is looked up by itself, so the order within
        // a row has no effect, and extra controls on the screen are no failure as long as they
        // have names.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("expected");
        // The screen is read untouched, with empty fields and the box not ticked, which is why the
        // button that creates the vault is expected disabled.
        QTest::newRow("setup") << QStringLiteral("setup")
                               << QStringList{QStringLiteral("field:Master password"),
                                              QStringLiteral("button:Tampilkan"),
                                              QStringLiteral("field:Ulangi master password"),
                                              QStringLiteral("button:Sarankan passphrase"),
                                              QStringLiteral("check:Saya mengerti master "
                                                             "password tidak bisa dipulihkan "
                                                             "jika lupa."),
                                              QStringLiteral("button:Buat vault[off]")};
        // This row and the next use the same locked vault. The PIN form is what shows first; the
        // other row gets to the master password form by clicking the link.
        QTest::newRow("unlock with PIN")
            << QStringLiteral("pin")
            << QStringList{QStringLiteral("field:PIN 6 digit"),
                           QStringLiteral("button:Gunakan master password")};
        QTest::newRow("unlock with master password")
            << QStringLiteral("master")
            << QStringList{QStringLiteral("field:Master password"), QStringLiteral("button:Buka")};
        // The list tiles are read as title and username joined by a comma, and the detail pane
        // beside the list is part of the same tree, so its texts and buttons are expected here
        // too.
        QTest::newRow("home") << QStringLiteral("home")
                              << QStringList{
                                     QStringLiteral("tab:Semua[on]"),
                                     QStringLiteral("tab:Favorit"),
                                     QStringLiteral("tab:Kesehatan"),
                                     QStringLiteral("tab:Generator"),
                                     QStringLiteral("tab:Keamanan"),
                                     QStringLiteral("button:Kunci"),
                                     QStringLiteral("button:Tentang sepal"),
                                     QStringLiteral("field:Cari  Ctrl+F"),
                                     QStringLiteral("button:Entri baru  Ctrl+N"),
                                     QStringLiteral("button:Impor dari Chrome  Ctrl+Shift+I"),
                                     QStringLiteral("list:Entri"),
                                     QStringLiteral("item:Bank, ana"),
                                     QStringLiteral("item:GitHub, ana@example.com"),
                                     QStringLiteral("text:Bank"),
                                     QStringLiteral("text:bank.example"),
                                     QStringLiteral("text:https://bank.example/masuk"),
                                     QStringLiteral("button:Jadikan favorit"),
                                     QStringLiteral("button:Edit"),
                                     QStringLiteral("button:Hapus"),
                                     QStringLiteral("button:Salin username"),
                                     QStringLiteral("button:Tampilkan"),
                                     QStringLiteral("button:Salin password")};
        // The one row with an open vault that skips fillVault, so the buttons offered in place of
        // entries can be found.
        QTest::newRow("empty vault") << QStringLiteral("empty")
                                     << QStringList{QStringLiteral("button:Tambah entri"),
                                                    QStringLiteral("button:Impor dari Chrome")};
        // Some of these names, such as "button:Jadikan favorit", also occur on the home screen.
        // Here they must come from the editor itself, because the tree is read from the dialog and
        // not from the window.
        QTest::newRow("editor") << QStringLiteral("editor")
                                << QStringList{QStringLiteral("dialog:Entri baru"),
                                               QStringLiteral("button:Jadikan favorit"),
                                               QStringLiteral("field:Nama"),
                                               QStringLiteral("field:Username / email"),
                                               QStringLiteral("field:Password"),
                                               QStringLiteral("button:Tampilkan"),
                                               QStringLiteral("button:Buat password kuat"),
                                               QStringLiteral("field:Website"),
                                               QStringLiteral("field:Catatan"),
                                               QStringLiteral("button:Batal"),
                                               QStringLiteral("button:Simpan[off]")};
        // The dialog's name is the title handed to confirm. The call passes no button text, so
        // "Hapus" and "Batal" are the labels confirm uses when given just a message and a title.
        QTest::newRow("confirm") << QStringLiteral("confirm")
                                 << QStringList{QStringLiteral("dialog:Hapus entri?"),
                                                QStringLiteral("button:Batal"),
                                                QStringLiteral("button:Hapus")};
        QTest::newRow("generator")
            << QStringLiteral("generator")
            << QStringList{QStringLiteral("radio:Acak[on]"), QStringLiteral("radio:Passphrase"),
                           QStringLiteral("button:Buat ulang"), QStringLiteral("button:Salin"),
                           QStringLiteral("slider:Panjang")};
        QTest::newRow("health") << QStringLiteral("health")
                                << QStringList{QStringLiteral("text:Skor kesehatan 70 dari 100"),
                                               QStringLiteral("button:Cek kebocoran"),
                                               QStringLiteral("list:Perlu diperbaiki")};
        QTest::newRow("security") << QStringLiteral("security")
                                  << QStringList{
                                         QStringLiteral("button:Ganti"),
                                         QStringLiteral("check:Cek pembaruan otomatis[on]"),
                                         QStringLiteral("button:Kunci & wajibkan master password")};
        QTest::newRow("PIN dialog")
            << QStringLiteral("pinDialog")
            << QStringList{QStringLiteral("field:PIN baru"), QStringLiteral("field:Ulangi PIN"),
                           QStringLiteral("button:Batal"), QStringLiteral("button:Simpan[off]")};
        QTest::newRow("change master")
            << QStringLiteral("changeMaster")
            << QStringList{QStringLiteral("field:Master password saat ini"),
                           QStringLiteral("field:Master password baru (min. 10 karakter)"),
                           QStringLiteral("field:Ulangi master password baru"),
                           QStringLiteral("button:Ganti[off]")};
        QTest::newRow("import") << QStringLiteral("import")
                                << QStringList{QStringLiteral("button:Batal"),
                                               QStringLiteral("button:Pilih file CSV")};
        // The CSV file written by the test holds one record, and its login is not in the vault,
        // hence the count of 1 in the button.
        QTest::newRow("import preview")
            << QStringLiteral("importPreview")
            << QStringList{QStringLiteral("list:Login baru"), QStringLiteral("button:Batal"),
                           QStringLiteral("button:Impor 1 login")};
        QTest::newRow("about") << QStringLiteral("about")
                               << QStringList{QStringLiteral("button:Situs web"),
                                              QStringLiteral("button:Privasi"),
                                              QStringLiteral("button:Lisensi")};
    }

    // Brings up the screen named by the row, reads its tree once and checks it twice: first that
    // no control lacks a name, then that each expected string is present. A value of "where" that
    // no branch knows is read as the filled home screen, which is how the "home" row works.
    void everyControlHasRoleAndName() {
        QFETCH(QString, where);
        QFETCH(QStringList, expected);
        const bool locked = where == QStringLiteral("pin") || where == QStringLiteral("master");
        const bool setup = where == QStringLiteral("setup");
        // The last argument is true just for the rows that need an open vault. With false, the
        // setup row finds the setup screen, and the two locked rows create their own vault below.
        HomeHarness h(std::chrono::seconds(300), !setup && !locked);
        if (setup) {
            // The setup screen is waited for, whereas the unlock screen is expected to be current
            // as soon as createLocked returns.
            QTRY_VERIFY(qobject_cast<SetupScreen *>(h.shell.currentScreen()));
        } else if (locked) {
            h.vault.createLocked(goodPassword, QStringLiteral("258036"));
            auto *unlock = qobject_cast<UnlockScreen *>(h.shell.currentScreen());
            // The cast gives null when another screen is current, so this stops the test before
            // the link is used.
            QVERIFY(unlock);
            if (where == QStringLiteral("master"))
                QTest::mouseClick(unlock->masterLink(), Qt::LeftButton, {}, QPoint(3, 3));
        } else if (where != QStringLiteral("empty")) {
            fillVault(h);
        }
        // The whole window is read unless a branch below replaces the root with its dialog, which
        // keeps the controls behind the dialog out of the result.
        QWidget *root = &h.shell;
        // Declared here and not in the import branch, because the directory is deleted together
        // with this object and the CSV file has to outlast that branch.
        QTemporaryDir files;
        // A failing QVERIFY returns from the function, so a guard is what resets the file picker
        // on each way out. Without it the next row would start with a picker that names a deleted
        // file.
        const auto noPicker = qScopeGuard([] { setFilePicker(nullptr); });
        if (where == QStringLiteral("editor")) {
            h.press(Qt::Key_N, Qt::ControlModifier);
            root = openDialog(h);
        } else if (where == QStringLiteral("confirm")) {
            // The task ends with this block but the tree is read after it, so the dialog has to
            // stay open without its task. The same holds for the other dialogs started through a
            // task.
            auto task = confirm(h.home(), QStringLiteral("GitHub akan dihapus."),
                                QStringLiteral("Hapus entri?"));
            root = openDialog(h);
        } else if (where == QStringLiteral("generator")) {
            // The digits follow the order of the tabs: Kesehatan is the third and opens with
            // Ctrl+3, Generator the fourth, Keamanan the fifth. Moving a tab means changing these
            // keys.
            h.press(Qt::Key_4, Qt::ControlModifier);
        } else if (where == QStringLiteral("health")) {
            h.press(Qt::Key_3, Qt::ControlModifier);
        } else if (where == QStringLiteral("security")) {
            h.press(Qt::Key_5, Qt::ControlModifier);
        } else if (where == QStringLiteral("pinDialog")) {
            auto task = showPinDialog(h.home(), h.controller());
            root = openDialog(h);
        } else if (where == QStringLiteral("changeMaster")) {
            auto task = showChangeMasterDialog(h.home(), h.controller());
            root = openDialog(h);
        } else if (where == QStringLiteral("import")) {
            h.press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
            root = openDialog(h);
        } else if (where == QStringLiteral("importPreview")) {
            QVERIFY(files.isValid());
            const QString csv = files.filePath(QStringLiteral("passwords.csv"));
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("name,url,username,password\nZeta,https://zeta.example,zed,Zeta-Pass-1\n");
            // Closing flushes the buffered text, so the import reads the complete record and not
            // an empty file.
            file.close();
            // The path is captured by value, since the local string is gone after this block while
            // the picker stays set until the guard runs.
            setFilePicker([csv](QWidget *, QString) -> QCoro::Task<QString> { co_return csv; });
            h.press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
            root = openDialog(h);
            // Needed here because the buttons are searched through the root right away. The other
            // dialog branches pass a null root on to readTree.
            QVERIFY(root);
            for (auto *button : root->findChildren<AppButton *>())
                if (button->label() == QStringLiteral("Pilih file CSV"))
                    QTest::mouseClick(button, Qt::LeftButton);
            // The preview is built after the file has been picked and read, so its list is
            // awaited. A click that found no matching button also ends here, as a timeout.
            QTRY_VERIFY(root->findChild<QListView *>(QStringLiteral("previewList")));
        } else if (where == QStringLiteral("about")) {
            auto task = showAbout(h.home());
            root = openDialog(h);
        }
        // Lets the event loop run a little, so that a page switched by a key or a dialog just
        // opened can settle before its tree is read.
        QTest::qWait(50);
        const QList<Node> nodes = readTree(root);

        QStringList found;
        QStringList unnamed;
        for (const Node &node : nodes) {
            found.append(describe(node));
            // The name is trimmed first, so one made of blanks counts as missing. Role, object
            // name and class go into the message to help find the widget.
            if (isControl(node.role) && node.name.trimmed().isEmpty())
                unnamed.append(roleName(node.role) + u' ' + node.object->objectName() + u' ' +
                               QString::fromLatin1(node.object->metaObject()->className()));
            // A control that Tab reaches is never read as a bare filler; one that a click can
            // focus is at least named.
            auto *widget = qobject_cast<QWidget *>(node.object);
            // Client is what Qt reports for a plain widget that has no more specific role, so a
            // reader learns nothing from it about what the widget does.
            const bool filler =
                node.role == QAccessible::Client || node.role == QAccessible::NoRole;
            // A widget with StrongFocus contains the TabFocus bit and is reported even if it has a
            // name. One with ClickFocus alone is reported only when its name is blank. Nodes whose
            // object is no widget give a null pointer and are passed over.
            if (widget && filler &&
                ((widget->focusPolicy() & Qt::TabFocus) ||
                 (widget->focusPolicy() != Qt::NoFocus && node.name.trimmed().isEmpty())))
                unnamed.append(QStringLiteral("filler ") +
                               QString::fromLatin1(widget->metaObject()->className()));
        }
        // The missing names are gathered over the whole tree and reported together, so one run
        // shows the full list.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        for (const QString &control : expected)
            QVERIFY2(found.contains(control), qPrintable(control + QStringLiteral(" not in: ") +
                                                         found.join(QStringLiteral(" | "))));
    }

    // A screen reader asks for a widget as soon as it is shown: a painted text that gets its words
    // later is still read as a text with those words.
    void paintedTextsAskedForEarlyAreReadAsText_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("name");
        // In this row the name is the grade expected for the password set later, while in the
        // title row it is both the text set and the text expected.
        QTest::newRow("strength meter") << QStringLiteral("meter") << QStringLiteral("Sangat kuat");
        QTest::newRow("detail title") << QStringLiteral("title") << QStringLiteral("GitHub");
    }

    // Asks for the interface while the widget is still empty, then sets the text and asks again.
    // Qt keeps the interface made for an object and hands it out again, so a role chosen at the
    // first query from the missing text would stick.
    void paintedTextsAskedForEarlyAreReadAsText() {
        QFETCH(QString, widget);
        QFETCH(QString, name);
        QWidget window;
        StrengthMeter *meter = nullptr;
        entry_detail_parts::ElidedLabel *title = nullptr;
        if (widget == QStringLiteral("meter"))
            meter = new StrengthMeter(&window);
        else
            title = new entry_detail_parts::ElidedLabel(&AppColors::text, window.font(), &window);
        window.show();
        // The two classes differ, so one branch is cast to give the conditional a common type.
        // Both widgets belong to the window and go away with it.
        QWidget *shown = meter ? static_cast<QWidget *>(meter) : title;
        QAccessibleInterface *early = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(early);
        if (meter)
            meter->setPassword(QStringLiteral("Kebun-Teh-Pagi-27-Hujan"));
        else
            title->setText(name);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(shown);
        QCOMPARE(read->role(), QAccessible::StaticText);
        QCOMPARE(read->text(QAccessible::Name), name);
    }

    // The keyboard stays in the search field while the arrows move through the tiles, so the list
    // itself holds the tile moved to as its focused child, read as its title and username; a
    // screen reader is told of it by a focus event on that child.
    void arrowsAnnounceTheTileMovedTo_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("heard");
        const QString bank = QStringLiteral("Bank, ana");
        const QString github = QStringLiteral("GitHub, ana@example.com");
        QTest::newRow("down from none") << QList<int>{Qt::Key_Down} << QStringList{bank};
        // Down moves from nothing to Bank, the second Down to GitHub and Up back to Bank, so one
        // name is expected for each key.
        QTest::newRow("down and back up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
                                          << QStringList{bank, github, bank};
        // At the end the last tile stays the focused one.
        QTest::newRow("past the end") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
                                      << QStringList{bank, github, github};
    }

    void arrowsAnnounceTheTileMovedTo() {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, heard);
        HomeHarness h;
        fillVault(h);
        // The keys are meant to arrive in the search field, so the focus is put there before the
        // first arrow.
        h.search()->focusEditor();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(h.list()->view());
        QStringList names;
        for (const int key : keys) {
            h.press(key);
            // Asked again after each key, because the focused tile changes while the list's
            // interface stays the same.
            QAccessibleInterface *tile = list->focusChild();
            // A missing tile, or one that does not report itself focused, is noted as "(none)".
            // The comparison at the end then shows at which key the focus was lost.
            names.append(tile && tile->state().focused ? tile->text(QAccessible::Name)
                                                       : QStringLiteral("(none)"));
        }
        QCOMPARE(names, heard);
    }

    // A toast is an alert that carries its message, and the unlock screen's message is both the
    // text of its line and the description of the field it is about, so a screen reader says it
    // as the field takes the focus again.
    void messagesReachAssistiveTechnology() {
        HomeHarness h(std::chrono::seconds(300), false);
        h.vault.createLocked(goodPassword, QStringLiteral("258036"));
        auto *unlock = qobject_cast<UnlockScreen *>(h.shell.currentScreen());
        QVERIFY(unlock);
        // The vault's PIN is 258036, so these six digits are wrong. No Enter follows: the message
        // must appear from the sixth digit alone.
        QTest::keyClicks(unlock->field()->editor(), QStringLiteral("111111"));
        const QString wrong = QStringLiteral("PIN salah · sisa 2 percobaan");
        QTRY_COMPARE(unlock->messageLine()->text(), wrong);
        // The editor inside the field is queried, not the field around it, because the editor is
        // what receives the keys.
        QAccessibleInterface *field =
            QAccessible::queryAccessibleInterface(unlock->field()->editor());
        // The name has to stay the label while the message is shown. A message put in its place
        // would leave the user without knowing which field is meant.
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("PIN 6 digit"));
        QCOMPARE(field->text(QAccessible::Description), wrong);
        QCOMPARE(
            QAccessible::queryAccessibleInterface(unlock->messageLine())->text(QAccessible::Name),
            wrong);

        showToast(unlock, QStringLiteral("Password disalin"));
        QAccessibleInterface *toast =
            QAccessible::queryAccessibleInterface(unlock->findChild<Toast *>());
        QCOMPARE(toast->role(), QAccessible::AlertMessage);
        QCOMPARE(toast->text(QAccessible::Name), QStringLiteral("Password disalin"));
    }
};

// Generates main with an application object and runs the slots. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAccessibilityTree)
#include "test_accessibility_tree.moc"
