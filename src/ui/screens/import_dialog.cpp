/*
 * Runs the password import as one overlay dialog with three pages: pick a CSV file, check what it
 * would add, then finish and, if wanted, delete the file. The buttons start coroutines; each
 * awaits its work, checks that the dialog is still there, writes the outcome to the members and
 * calls refresh() or showStage(). showStage() replaces the whole page, and refresh() turns the
 * members into texts, loading marks and visibility. The vault is not written to before the import
 * button is pressed.
 */
#include "ui/screens/import_dialog.h"

#include "ui/controls/app_button.h"
#include "ui/controls/design_tokens.h"
#include "ui/controls/error_text.h"
#include "ui/controls/form_rows.h"
#include "ui/controls/overlay.h"
#include "ui/controls/themed_label.h"
#include "ui/controls/toast.h"
#include "ui/screens/import_dialog_parts.h"
#include "ui/screens/import_preview_list.h"
#include "ui/shell/platform.h"

#include "core/crypto.h"
#include "core/import_file.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

namespace sepal {

using namespace import_dialog_detail;

namespace {

constexpr int dialogWidth = 440;
// Chrome's own page for saved passwords, where "Export passwords" sits.
constexpr char chromePasswordSettings[] = "chrome://password-manager/settings";

// The dialog moves only forward through these; a step that fails stays on its page.
enum class Stage { intro, preview, done };

QString notAnExportText() {
    return QStringLiteral("File ini bukan ekspor password (kolom \"password\" tidak ditemukan).");
}

// The division is in whole numbers, so a limit of 5242880 bytes would read as 5. Taking it from
// the constant keeps the text in step with the limit.
QString tooLargeText() {
    return QStringLiteral("File terlalu besar untuk ekspor password (lebih dari %1 MB). Pilih "
                          "file ekspor CSV dari browser atau password manager.")
        .arg(maxImportBytes / (1024 * 1024));
}

QString unreadableText() {
    return QStringLiteral("File tidak bisa dibaca. Pastikan file masih ada dan kamu punya izin "
                          "untuk membukanya.");
}

// Its coroutines can outlive it: closing the overlay does not stop a read or a save in progress,
// so the members may be touched after a co_await only once a QPointer has shown that the dialog
// still exists.
class ImportDialog : public DialogOverlay {
    Q_OBJECT
public:
    ImportDialog(QWidget *context, VaultController &controller)
        : DialogOverlay(context, dialogWidth), _controller(controller) {
        setObjectName(QStringLiteral("importDialog"));
        // Closes the dialog at any stage when the vault locks, since the preview is made of its
        // unlocked contents. Changes that leave the vault unlocked are ignored.
        connect(&_controller, &VaultController::changed, this, [this] {
            if (_controller.status() != VaultStatus::unlocked)
                dismiss();
        });
        showStage(Stage::intro);
    }

private:
    // Builds the page from the members as they are now, so _path, _preview or _imported must be
    // set before the call. Widget pointers that the new page does not set still point into the old
    // one and must not be used.
    void showStage(Stage stage) {
        _stage = stage;
        // The page that goes takes the focused button with it: the keyboard moves on to the new
        // stage's main button instead of to nowhere. So it does when the file dialog's window
        // still holds the keyboard, or the main window would fall back to the screen beneath.
        const QWidget *focus = QApplication::focusWidget();
        // On the first call there is no page yet, so this is false and the focus is left as the
        // overlay has it.
        const bool hadFocus =
            _page && (!focus || _page->isAncestorOf(focus) || focus->window() != window());
        if (_page) {
            // Hidden at once so that two pages never show together, but deleted later, because the
            // call may still be inside a click on one of this page's buttons.
            _page->hide();
            _page->deleteLater();
        }
        _page = new QWidget(card());
        auto *layout = new QVBoxLayout(_page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        switch (stage) {
        case Stage::intro:
            buildIntro(layout);
            break;
        case Stage::preview:
            buildPreview(layout);
            break;
        case Stage::done:
            buildDone(layout);
            break;
        }
        content()->addWidget(_page);
        // Shown now rather than later by the layout: a window activated in between hands the
        // focus only to a visible widget.
        _page->show();
        // Must come before the focus is chosen, as it decides whether the main button is enabled.
        // A preview without new entries disables it, and the focus goes to the cancel button
        // instead.
        refresh();
        QWidget *next = _primary->isEnabled()
                            ? _primary
                            : _page->findChild<AppButton *>(QStringLiteral("cancel"));
        if (hadFocus && next)
            next->setFocus(Qt::OtherFocusReason);
    }

    // The button is also the context of its connection, so the handler goes away with the page.
    // showStage() finds it by its object name.
    AppButton *cancelButton() {
        auto *cancel = new AppButton(QStringLiteral("Batal"), ButtonKind::ghost, _page);
        cancel->setObjectName(QStringLiteral("cancel"));
        QObject::connect(cancel, &QAbstractButton::clicked, cancel, [this] { dismiss(); });
        return cancel;
    }

    ThemedLabel *errorLine(QVBoxLayout *layout) {
        auto *error = new ThemedLabel(QString(), &AppColors::danger, tokens::textSmall, _page);
        error->setObjectName(QStringLiteral("error"));
        error->setWordWrap(true);
        // The gap above is the label's own margin, so a hidden line leaves none.
        error->setContentsMargins(0, tokens::space12, 0, 0);
        layout->addWidget(error);
        return error;
    }

    // The extra widget goes into the text's column, so it lines up with the words and not with the
    // badge.
    void addStep(QVBoxLayout *layout, int number, const QString &text, QWidget *extra = nullptr) {
        auto *row = new QHBoxLayout;
        row->setSpacing(tokens::space12);
        row->addWidget(new StepBadge(number, _page), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(tokens::space6);
        auto *label = new ThemedLabel(text, &AppColors::text, tokens::textBody, _page);
        label->setWordWrap(true);
        label->setMinimumHeight(22);
        label->setObjectName(QStringLiteral("step%1").arg(number));
        texts->addWidget(label);
        if (extra)
            texts->addWidget(extra, 0, Qt::AlignLeft);
        row->addLayout(texts, 1);
        layout->addLayout(row);
    }

    void buildIntro(QVBoxLayout *layout) {
        layout->addWidget(new ThemedLabel(QStringLiteral("Impor dari Chrome"), &AppColors::text,
                                          tokens::textSection, _page, QFont::DemiBold));
        layout->addSpacing(tokens::space18);
        // The address on a line of its own, selectable, so it can be copied into Chrome.
        auto *address = new TintedBox(&AppColors::surface, 1.0, _page);
        auto *addressLayout = new QHBoxLayout(address);
        addressLayout->setContentsMargins(tokens::space8, tokens::space4, tokens::space8,
                                          tokens::space4);
        auto *addressText = new ThemedLabel(QString::fromLatin1(chromePasswordSettings),
                                            &AppColors::text, tokens::textSmall, address);
        addressText->setObjectName(QStringLiteral("chromeAddress"));
        addressText->setFont(monospaceFont(tokens::textSmall));
        addressText->setTextInteractionFlags(Qt::TextSelectableByMouse);
        addressText->setCursor(Qt::IBeamCursor);
        addressLayout->addWidget(addressText);
        addStep(layout, 1, QStringLiteral("Buka Chrome, lalu ketik "), address);
        layout->addSpacing(tokens::space12);
        addStep(layout, 2, QStringLiteral("Pilih \"Export passwords\" → \"Download file\""));
        layout->addSpacing(tokens::space12);
        addStep(layout, 3, QStringLiteral("Pilih file .csv yang terunduh di sini"));
        layout->addSpacing(tokens::space18);
        auto *note = new ThemedLabel(
            QStringLiteral("Juga bisa membaca ekspor CSV dari Safari, Firefox, dan Bitwarden. "
                           "Login yang sudah ada di sepal akan dilewati."),
            &AppColors::textMuted, tokens::textSmall, _page);
        note->setWordWrap(true);
        layout->addWidget(note);
        _errorLine = errorLine(layout);

        _primary = new AppButton(QStringLiteral("Pilih file CSV"), ButtonKind::primary, _page);
        // The returned task is dropped: the coroutine runs on by itself and reports through the
        // members.
        connect(_primary, &AppButton::clicked, this, [this] { pick(); });
        _primary->setObjectName(QStringLiteral("pick"));
        _primary->setIcon(QStringLiteral("folder-open"));
        form_rows::addButtonRow(layout, {cancelButton(), _primary}, tokens::space24);
    }

    // The counts come from the comparison made when the file was read; nothing here compares with
    // the vault again.
    void buildPreview(QVBoxLayout *layout) {
        auto *name = new ElidedLabel(QFileInfo(_path).fileName(), _page);
        name->setObjectName(QStringLiteral("fileName"));
        layout->addWidget(name);
        layout->addSpacing(tokens::space16);

        auto *boxes = new QHBoxLayout;
        boxes->setSpacing(tokens::space10);
        boxes->addWidget(countBox(int(_preview.entries.size()), QStringLiteral("login baru"),
                                  QStringLiteral("newCount"), _page),
                         1);
        boxes->addWidget(countBox(_preview.duplicates, QStringLiteral("sudah ada"),
                                  QStringLiteral("duplicateCount"), _page),
                         1);
        boxes->addWidget(countBox(_preview.withoutPassword, QStringLiteral("tanpa password"),
                                  QStringLiteral("withoutPasswordCount"), _page),
                         1);
        layout->addLayout(boxes);
        if (_preview.unreadableTotp > 0) {
            // Four boxes would not fit the dialog; a line under them says it instead.
            auto *unreadable = new ThemedLabel(
                QStringLiteral("%1 kode 2FA tidak terbaca; loginnya tetap diimpor tanpa kode itu")
                    .arg(_preview.unreadableTotp),
                &AppColors::warning, tokens::textSmall, _page);
            unreadable->setObjectName(QStringLiteral("unreadableTotp"));
            unreadable->setWordWrap(true);
            layout->addSpacing(tokens::space8);
            layout->addWidget(unreadable);
        }
        // With nothing new the list is left out and the boxes alone explain it, for example 0 new
        // and 12 already there.
        if (!_preview.entries.isEmpty()) {
            layout->addSpacing(tokens::space16);
            layout->addWidget(new ImportPreviewList(_preview.entries, _page));
        }
        _errorLine = errorLine(layout);

        // Built without a text, because refresh() words it by the number of entries.
        _primary = new AppButton(QString(), ButtonKind::primary, _page);
        connect(_primary, &AppButton::clicked, this, [this] { import(); });
        _primary->setObjectName(QStringLiteral("import"));
        form_rows::addButtonRow(layout, {cancelButton(), _primary}, tokens::space24);
    }

    // This page has no error line; a failed deletion is told by a toast instead.
    void buildDone(QVBoxLayout *layout) {
        auto *heading = new QHBoxLayout;
        heading->setSpacing(tokens::space10);
        heading->addWidget(
            new RoleIcon(QStringLiteral("circle-check"), &AppColors::success, 22, _page));
        auto *title =
            new ThemedLabel(QString::number(_imported) + QStringLiteral(" login diimpor"),
                            &AppColors::text, tokens::textSection, _page, QFont::DemiBold);
        title->setObjectName(QStringLiteral("doneTitle"));
        heading->addWidget(title, 1);
        layout->addLayout(heading);
        layout->addSpacing(tokens::space16);

        // Starts as a warning, because the readable file is still on the disk; refresh() writes
        // its text and calms the tint after the deletion.
        _notice = new TintedBox(&AppColors::warning, 0.1, _page);
        auto *noticeLayout = new QVBoxLayout(_notice);
        noticeLayout->setContentsMargins(tokens::space14, tokens::space12, tokens::space14,
                                         tokens::space12);
        _noticeText = new ThemedLabel(QString(), &AppColors::text, tokens::textBody, _notice);
        _noticeText->setObjectName(QStringLiteral("notice"));
        _noticeText->setWordWrap(true);
        noticeLayout->addWidget(_noticeText);
        layout->addWidget(_notice);
        layout->addSpacing(tokens::space14);
        auto *advice = new ThemedLabel(
            QStringLiteral("Setelah yakin semuanya ada di sepal, hapus juga password di Chrome "
                           "agar tidak tersimpan di dua tempat. Cek menu Kesehatan untuk melihat "
                           "password yang lemah atau dipakai ulang."),
            &AppColors::textMuted, tokens::textSmall, _page);
        advice->setWordWrap(true);
        layout->addWidget(advice);

        _delete = new AppButton(QStringLiteral("Hapus file CSV"), ButtonKind::danger, _page);
        _delete->setObjectName(QStringLiteral("deleteCsv"));
        _delete->setIcon(QStringLiteral("trash-2"));
        QObject::connect(_delete, &QAbstractButton::clicked, _delete, [this] { deleteCsv(); });
        _primary = new AppButton(QStringLiteral("Selesai"), ButtonKind::primary, _page);
        _primary->setObjectName(QStringLiteral("finish"));
        QObject::connect(_primary, &QAbstractButton::clicked, _primary, [this] { finish(true); });
        form_rows::addButtonRow(layout, {_delete, _primary}, tokens::space24);
    }

    // Only sets values, so it can be called after each change of state. Each case keeps to the
    // widgets its own stage has built, since the others may belong to a page already removed.
    void refresh() {
        switch (_stage) {
        case Stage::intro:
            _errorLine->setText(_error.value_or(QString()));
            _errorLine->setVisible(_error.has_value());
            _primary->setLoading(_reading);
            break;
        case Stage::preview: {
            _errorLine->setText(_error.value_or(QString()));
            _errorLine->setVisible(_error.has_value());
            const qsizetype count = _preview.entries.size();
            // With 3 entries the button reads "Impor 3 login" and can be pressed; with 0 it reads
            // "Tidak ada yang baru" and is disabled, which leaves only cancelling.
            _primary->setLabel(count > 0 ? QStringLiteral("Impor %1 login").arg(count)
                                         : QStringLiteral("Tidak ada yang baru"));
            _primary->setLoading(_busy);
            _primary->setEnabled(count > 0);
            break;
        }
        case Stage::done: {
            const QString name = QFileInfo(_path).fileName();
            _noticeText->setText(_deleted ? QStringLiteral("File CSV sudah dihapus.")
                                          : QStringLiteral("File ") + name +
                                                QStringLiteral(" berisi semua password dalam teks "
                                                               "biasa, tanpa enkripsi. Hapus "
                                                               "sekarang."));
            // Needed in this direction only, as _deleted does not go back to false once it is
            // true.
            if (_deleted)
                _notice->setTint(&AppColors::surface, 1.0);
            _delete->setVisible(!_deleted);
            _delete->setLoading(_deleting);
            break;
        }
        }
    }

    // Two flags turn a second click away: _picking while the file dialog is open and _reading
    // while the file is read. No co_await stands between clearing the first and setting the
    // second, so no click can slip in there.
    QCoro::Task<> pick() {
        if (_picking || _reading)
            co_return;
        _picking = true;
        QPointer<ImportDialog> self = this;
        const QString path = co_await pickFile(this, QStringLiteral("CSV (*.csv)"));
        // The pointer is tested first, because isClosing() is itself a call on the object that may
        // be gone.
        if (!self || isClosing())
            co_return;
        _picking = false;
        // Cancelled: nothing changes, an earlier error stays.
        if (path.isEmpty())
            co_return;
        _reading = true;
        refresh();
        VaultController &controller = _controller;
        std::optional<ImportPreview> preview;
        QString error;
        // The last handler takes whatever the first two did not. The message waits in a local
        // variable, because the dialog, and _error with it, may have gone during the read.
        try {
            preview = co_await previewImportFile(path, controller.entries(), controller.now());
        } catch (const FormatError &) {
            error = notAnExportText();
        } catch (const ImportTooLargeError &) {
            error = tooLargeText();
        } catch (const std::exception &) {
            error = unreadableText();
        }
        if (!self || isClosing())
            co_return;
        _reading = false;
        // The first page stays with the message, and another file can be picked right away.
        if (!preview) {
            _error = error;
            refresh();
            co_return;
        }
        // buildPreview() reads _path and _preview from within showStage(), so both are set first.
        // _error is cleared because the two pages share it, and the message of an earlier failed
        // pick would appear again on the preview.
        _path = path;
        _preview = std::move(*preview);
        _error.reset();
        showStage(Stage::preview);
    }

    // After a save that failed, the entries are already in the vault's memory: a retry adds only
    // those still missing, and when none is, stores one of them unchanged, which saves the vault
    // again.
    static QCoro::Task<> store(VaultController &controller, QList<Entry> entries) {
        // Ids alone decide what is missing. With a, b and c to store and a already in the vault,
        // missing becomes b and c; with all three there it is empty, and a is stored again.
        QSet<QString> present;
        for (const Entry &entry : controller.entries())
            present.insert(entry.id);
        QList<Entry> missing;
        for (const Entry &entry : entries)
            if (!present.contains(entry.id))
                missing.append(entry);
        if (!missing.isEmpty())
            co_await controller.addAll(std::move(missing));
        else if (const std::optional<Entry> stored = controller.byId(entries.first().id))
            co_await controller.upsert(*stored);
    }

    // The flag turns away a second click while a save runs, and the check for an empty list
    // protects store(), which calls first(). After a failure the preview stays and the same button
    // tries again.
    QCoro::Task<> import() {
        if (_busy || _preview.entries.isEmpty())
            co_return;
        _busy = true;
        _error.reset();
        refresh();
        QPointer<ImportDialog> self = this;
        // A copy held by the coroutine, so the save does not depend on _preview if the dialog is
        // destroyed meanwhile.
        const QList<Entry> entries = _preview.entries;
        std::optional<QString> failure;
        try {
            co_await store(_controller, entries);
        } catch (const std::exception &error) {
            // Only kept here; it may be shown once the dialog is known to be there still.
            failure = userMessage(error);
        }
        // Closed meanwhile: the import has still been saved; nothing is shown.
        if (!self || isClosing())
            co_return;
        _busy = false;
        if (failure) {
            _error = failure;
            refresh();
            co_return;
        }
        // Counts the whole preview, not what the last try added: if 5 entries reached the vault's
        // memory but the save failed, the retry that only saves them again still reports 5.
        _imported = int(entries.size());
        showStage(Stage::done);
    }

    // After a failure _deleted stays false and _deleting is cleared, so the button can be pressed
    // again. After a success it is hidden, and any further call returns at once.
    QCoro::Task<> deleteCsv() {
        if (_deleting || _deleted)
            co_return;
        _deleting = true;
        refresh();
        QPointer<ImportDialog> self = this;
        // The toast appears on the parent and not on the dialog, so the parent is watched on its
        // own across the wait.
        QPointer<QWidget> host = parentWidget();
        bool erased = true;
        try {
            co_await eraseFile(_path);
        } catch (const std::exception &) {
            erased = false;
        }
        if (!self || isClosing())
            co_return;
        _deleting = false;
        _deleted = erased;
        refresh();
        if (!erased && host)
            showToast(host, QStringLiteral("Tidak bisa menghapus file. Hapus manual dari Finder."));
    }

    // Held by reference, so the controller must outlive the dialog and the coroutines it has
    // started.
    VaultController &_controller;
    Stage _stage = Stage::intro;
    // Set only after a file was read successfully; it is also the file that deleteCsv() erases.
    QString _path;
    ImportPreview _preview;
    std::optional<QString> _error;
    int _imported = 0;
    // Unlike the other progress flags it changes nothing on the page; it only blocks a second file
    // dialog.
    bool _picking = false;
    bool _reading = false;
    bool _busy = false;
    bool _deleting = false;
    bool _deleted = false;

    // Owns the widgets the pointers below refer to, so replacing it ends the life of the old ones.
    QWidget *_page = nullptr;
    ThemedLabel *_errorLine = nullptr;
    AppButton *_primary = nullptr;
    // Null until buildDone() has run, as are the two pointers after it that belong to the last
    // page.
    TintedBox *_notice = nullptr;
    ThemedLabel *_noticeText = nullptr;
    AppButton *_delete = nullptr;
};

} // namespace

// Resumes the caller when the dialog has ended. No result is passed on, so an import and a cancel
// look the same from here.
QCoro::Task<> showImportDialog(QWidget *context, VaultController &controller) {
    co_await DialogOverlay::exec(new ImportDialog(context, controller));
}

} // namespace sepal

#include "import_dialog.moc"
