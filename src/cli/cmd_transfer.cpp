/*
 * Moves logins between the vault and CSV text, with "-" standing for standard input or output in
 * place of a file. An import first builds a preview against the entries already in the vault, then
 * saves the new ones and reports the counts; a dry run stops after the preview. An export refuses
 * bad targets before it reads the vault. The source file of an import is erased only after the
 * save has finished.
 */
#include "commands.h"

#include "cli_error.h"
#include "json_output.h"
#include "terminal.h"
#include "vault_access.h"

#include "core/exporter.h"
#include "core/import_file.h"

#include "core/importer.h"
#include "core/wipe.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace sepal::cli {

namespace {

const QString passwordStdin = QStringLiteral("password-stdin");
const QString dryRun = QStringLiteral("dry-run");
const QString deleteFile = QStringLiteral("delete-file");

// As the operand of import this means standard input, as that of export standard output.
const QString fromStdin = QStringLiteral("-");

QString sourceName(const QString &path) {
    return path == fromStdin ? QStringLiteral("standard input") : QFileInfo(path).fileName();
}

// Standard input read whole and decoded strictly, as the import of a file decodes it.
ImportPreview previewStdin(const QList<Entry> &current) {
    QByteArray bytes = readStdinAll();
    auto wipeBytes = wipeOnExit(bytes);
    // Stateless makes a sequence cut off at the end of the input an error; otherwise the decoder
    // would keep its first bytes and wait for more.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The type must be QString, not auto: decode() returns a proxy that converts when it is
    // assigned, and hasError() below knows of bad bytes only after that conversion.
    QString text = decoder.decode(bytes);
    auto wipeText = wipeOnExit(text);
    if (decoder.hasError())
        throw FormatError("Not UTF-8 text");
    return previewImport(text, current, systemNow());
}

// The importer's reasons are its own; people get one sentence with the file's name.
QCoro::Task<ImportPreview> preview(const QString &path, const QList<Entry> &current) {
    ProgressLine progress;
    progress.show(QStringLiteral("Reading %1...").arg(sourceName(path)));
    // Both sources are read inside the try, so bad UTF-8 on standard input ends as "standard input
    // is not a password export (Not UTF-8 text)", worded like a bad file.
    try {
        if (path == fromStdin)
            co_return previewStdin(current);
        co_return co_await previewImportFile(path, current, systemNow());
    } catch (const FormatError &error) {
        throw failure(QStringLiteral("%1 is not a password export (%2)")
                          .arg(sourceName(path), QString::fromUtf8(error.what())));
    } catch (const FileReadError &error) {
        // This message goes out as it is: a file that could not be read says nothing about being
        // an export or not.
        throw failure(QString::fromUtf8(error.what()));
    }
}

void printPreview(const Context &context, const ImportPreview &preview, bool imported,
                  bool deleted) {
    if (context.json()) {
        JsonOutput out;
        out.beginObject();
        out.key("new").number(preview.entries.size());
        out.key("duplicates").number(preview.duplicates);
        out.key("withoutPassword").number(preview.withoutPassword);
        out.key("unreadableTotp").number(preview.unreadableTotp);
        // "new" counts what was found, "imported" what was saved: a dry run that finds 3 logins
        // prints 3 and 0.
        out.key("imported").number(imported ? preview.entries.size() : 0);
        out.key("fileDeleted").boolean(deleted);
        out.endObject().print();
        return;
    }
    QString text = QStringLiteral("New logins:        %1\n"
                                  "Already present:   %2\n"
                                  "Without password:  %3\n")
                       .arg(preview.entries.size())
                       .arg(preview.duplicates)
                       .arg(preview.withoutPassword);
    if (preview.unreadableTotp > 0)
        text += QStringLiteral("Unreadable 2FA:    %1 (those logins come without it)\n")
                    .arg(preview.unreadableTotp);
    if (imported)
        text += QStringLiteral("Imported %1 logins.\n").arg(preview.entries.size());
    if (deleted)
        text += QStringLiteral("The CSV file was overwritten and deleted.\n");
    if (imported)
        context.done(text);
    else
        printOut(text);
}

} // namespace

QCoro::Task<> importCsv(const Context &context) {
    const Arguments &arguments = context.arguments;
    arguments.check({passwordStdin, dryRun, deleteFile, QStringLiteral("json")}, 1, 1,
                    QStringLiteral("FILE.csv"));
    // These contradictions are refused before the vault is opened and before the source is read.
    if (arguments.has(dryRun) && arguments.has(deleteFile))
        throw usageError(QStringLiteral("--dry-run changes nothing, so it deletes nothing"));
    const QString path = arguments.operands().first();
    if (path == fromStdin && arguments.has(deleteFile))
        throw usageError(QStringLiteral("--delete-file deletes a file; standard input is none"));
    if (path != fromStdin && !QFileInfo(path).isFile())
        throw failure(QStringLiteral("%1 is not a file").arg(path));

    // A dry run takes the vault through readVault and never calls openForWriting.
    if (arguments.has(dryRun)) {
        const ReadVault vault = co_await readVault(context);
        printPreview(context, co_await preview(path, vault.entries()), false, false);
        co_return;
    }
    std::unique_ptr<VaultController> vault = co_await openForWriting(context);
    // The preview compares with the entries of the same controller that saves below, so duplicates
    // are judged against the vault that is about to change.
    const ImportPreview found = co_await preview(path, vault->entries());
    {
        // The block ends the life of the progress line before the result is printed.
        ProgressLine progress;
        progress.show(QStringLiteral("Saving %1 logins...").arg(found.entries.size()));
        co_await vault->addAll(found.entries);
    }
    bool deleted = false;
    QString deleteProblem;
    // Reached only when addAll has returned; if the save throws, the source file is still there.
    if (arguments.has(deleteFile)) {
        try {
            co_await eraseFile(path);
            deleted = true;
        } catch (const std::exception &error) {
            // Kept instead of thrown at once, because the logins are saved by now and their counts
            // must still be printed. The failure follows after the report.
            deleteProblem = QString::fromUtf8(error.what());
        }
    }
    printPreview(context, found, true, deleted);
    if (!deleteProblem.isEmpty())
        throw failure(deleteProblem + QStringLiteral(" (the import itself is saved)"));
    // A pipe leaves nothing to delete, and an erased file needs no reminder.
    if (!deleted && path != fromStdin)
        printErr(QStringLiteral("%1 holds every password in plain text; delete it once the import "
                                "is checked (--delete-file overwrites and deletes it).\n")
                     .arg(QFileInfo(path).fileName()));
}

QCoro::Task<> exportCsv(const Context &context) {
    context.arguments.check({passwordStdin, QStringLiteral("yes")}, 1, 1,
                            QStringLiteral("FILE.csv"));
    const QString path = context.arguments.operands().first();
    const bool toStdout = path == fromStdin;
    // Printed ahead of the check for --yes, so a refused export also tells what it would have
    // written.
    printErr(QStringLiteral("warning: %1 will hold every password in plain text, unencrypted.\n")
                 .arg(toStdout ? QStringLiteral("standard output") : path));
    if (!context.yes())
        throw usageError(QStringLiteral("export writes only with --yes"));
    if (toStdout) {
        if (stdoutIsTerminal())
            throw usageError(QStringLiteral("export - would show every password on the terminal; "
                                            "redirect standard output to a program or a file"));
        const ReadVault vault = co_await readVault(context);
        // The qualifier picks the exporter's function, which makes the text, and not this command
        // of the same name.
        printSecret(sepal::exportCsv(vault.entries()));
        co_return;
    }
    const QFileInfo target(path);
    // exists() follows links and is false for a link whose target is missing, so isSymLink() is
    // needed to refuse that one too.
    if (target.exists() || target.isSymLink())
        throw failure(
            QStringLiteral("%1 already exists; export never overwrites a file").arg(path));
    const ReadVault vault = co_await readVault(context);
    co_await exportFile(path, vault.entries());
    context.done(
        QStringLiteral("Exported %1 logins to %2\n").arg(vault.entries().size()).arg(path));
}

} // namespace sepal::cli
