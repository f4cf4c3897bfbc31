/*
 * Keeps the commands of sepal-cli in one constant table that ties a name to its handler, its usage
 * line, its help text and whether it may run inside the shell. A lookup by name gives a pointer
 * into that table, and the help page is put together from the row it points to. Part of that page
 * is decided by what the row holds: a phrase in the usage line adds the generator options, and the
 * handler decides whether the master password option is mentioned. The table has static storage,
 * so its pointers and spans stay valid while the program runs.
 */
#include "command_table.h"

#include "commands.h"

namespace sepal::cli {

namespace {

// Kept apart from the table because add, edit and generate share it; commandHelp appends it to
// their pages. The ranges and defaults here are text only, so changing them does not change what a
// handler accepts.
constexpr const char *generatorHelp = "  -l, --length N      characters, 4 to 256 (default 20)\n"
                                      "  --no-upper, --no-digits, --no-symbols\n"
                                      "                      leave out that class of characters\n"
                                      "  --exclude CHARS     never use these characters\n";

// Rows follow the member order of Command. The last value is given only for init and shell, where
// false keeps them out of the shell; the other rows take the default, true. A usage text is
// printed after "sepal-cli " on its first line only, so longer ones carry their own indentation,
// and the second form of add spells the program's name out. Help texts end with a line feed
// because commandHelp puts the next paragraph straight after them.
const Command table[] = {
    {"init", initVault, "init [--password-stdin]",
     "Creates a vault with a new master password, asked twice (at least 10 characters, at\n"
     "least \"fair\"). Refused when a vault exists.\n",
     false},
    {"ls", listEntries, "ls [QUERY] [--favorites] [--ids] [--json]",
     "Lists titles and usernames in the vault's order, filtered like the window's search\n"
     "(title, username, website; never notes).\n"
     "  --favorites         only favourites\n"
     "  --ids               an ID column first\n"
     "  --json              [{\"id\",\"title\",\"username\",\"url\",\"favorite\"}, ...]\n"},
    {"show", showEntry, "show NAME [-f|--field F] [--json]",
     "Shows one entry without its password. F is password, username, url, notes, history\n"
     "(earlier passwords) or totp (the two-factor secret as an otpauth URI); only password,\n"
     "history and totp print a secret.\n"},
    {"totp", showTotp, "totp NAME [--watch] [--json]",
     "Prints the entry's current two-factor code. With --watch, the code and the seconds it\n"
     "has left, every second until Ctrl+C.\n"
     "  --json              {\"code\",\"secondsLeft\"}\n"},
    {"clip", copyToClipboard, "clip NAME [-f|--field password|username|totp] [-s|--seconds N]",
     "Copies the password (or the username, or the current two-factor code) to the\n"
     "clipboard, marked as a secret so that clipboard managers keep it out of their history,\n"
     "and clears it after N seconds (default 30, 1 to 3600) or at Ctrl+C, unless something\n"
     "else was copied since. Needs a display.\n"},
    {"add", addEntry,
     "add --title T [--username U] [--url URL] [--notes N] [--favorite] [--totp-stdin]\n"
     "          [--generate [GENERATOR OPTIONS] | --no-password]\n"
     "       sepal-cli add --json",
     "Adds an entry; its password is asked for twice unless generated, then with --totp-stdin\n"
     "a two-factor secret is read as for edit. With --json, reads\n"
     "one entry or a list of entries as JSON from standard input, in the form of show --json\n"
     "with a \"password\" text, and saves them all at once.\n"},
    {"edit", editEntry,
     "edit NAME [--title T] [--username U] [--url URL] [--notes N]\n"
     "          [--ask-password | --generate [GENERATOR OPTIONS]] [--totp-stdin]",
     "Changes an entry; a changed password goes to its earlier passwords. --totp-stdin reads\n"
     "a two-factor secret (an otpauth URI or Base32) from standard input, after any password;\n"
     "an empty line removes it.\n"},
    {"rm", removeEntry, "rm NAME [--yes]", "Deletes an entry; asks first unless --yes.\n"},
    {"fav", toggleFavorite, "fav NAME", "Marks or unmarks an entry as favourite.\n"},
    {"generate", generatePasswordCommand, "generate [GENERATOR OPTIONS]",
     "Prints a random password without look-alike characters. No vault needed.\n"},
    {"passphrase", generatePassphraseCommand, "passphrase [-w|--words N] [--separator S]",
     "Prints N capitalised words (default 5, 1 to 20), one followed by a number, joined by\n"
     "S (default \"-\"). No vault needed.\n"},
    {"estimate", estimatePassword, "estimate [--json]",
     "Reads a password from standard input (asked without echo on a terminal) and prints its\n"
     "strength and estimated bits. No vault needed.\n"
     "  --json              {\"strength\",\"bits\"}\n"},
    {"import", importCsv, "import FILE.csv|- [--dry-run] [--delete-file] [--json]",
     "Imports logins from a browser or password-manager export; \"-\" reads it from standard\n"
     "input, so no plain-text file is needed.\n"
     "  --dry-run           only counts: new, already present, without password\n"
     "  --delete-file       overwrites the export with zeros and deletes it afterwards\n"
     "  --json              "
     "{\"new\",\"duplicates\",\"withoutPassword\",\"unreadableTotp\",\"imported\",\"fileDeleted\"}"
     "\n"},
    {"export", exportCsv, "export FILE.csv|- --yes",
     "Writes every login as CSV (title,url,username,password,notes,totp): to a new file\n"
     "readable only by you, never over an existing one, or with \"-\" to standard output when\n"
     "that is not a terminal.\n"},
    {"health", showHealth, "health [--json]",
     "Shows the score, the counts and the flagged entries.\n"},
    {"breaches", checkBreaches, "breaches [--json]",
     "Checks every password with Have I Been Pwned; only the first 5 characters of each\n"
     "SHA-1 hash are sent.\n"},
    {"shell", runShell, "shell [--password-stdin]",
     "Asks the master password once, then reads commands line by line (the same commands and\n"
     "options, without --data-dir and --password-stdin) until exit, Ctrl+D or 5 minutes\n"
     "without input. Secrets are asked without echo and kept in no history. Commands that\n"
     "write take the vault's lock for themselves only.\n",
     false},
};

// Starts with a line feed, which gives a blank line after the command's own help.
QString generatorOptionsHelp() {
    return QStringLiteral("\nGenerator options:\n") + QString::fromUtf8(generatorHelp);
}

} // namespace

// The span views the static table without copying it and keeps its row order.
std::span<const Command> commandTable() {
    return table;
}

// The comparison is exact and regards case: "ls" finds a row, "LS" and "l" do not. The first match
// wins, so a second row with the same name could not be reached.
const Command *findCommand(const QString &name) {
    for (const Command &command : table)
        if (name == QLatin1StringView(command.name))
            return &command;
    return nullptr;
}

QString commandHelp(const Command &command) {
    // Both texts go into one arg call, so a percent sign followed by a digit in the usage line
    // would not be taken for a place to fill in.
    QString text = QStringLiteral("Usage: sepal-cli %1\n\n%2")
                       .arg(QString::fromUtf8(command.synopsis), QString::fromUtf8(command.help));
    // The usage line itself is the switch: a command that takes the generator options has to
    // contain this exact phrase, in capitals, or its page leaves them out.
    if (QByteArrayView(command.synopsis).contains("GENERATOR OPTIONS"))
        text += generatorOptionsHelp();
    // These three work without a vault, so a master password has no meaning for them. They are
    // told apart by handler and not by name; a new command that needs no vault has to be added
    // here, or its page will offer --password-stdin.
    if (command.run != generatePasswordCommand && command.run != generatePassphraseCommand &&
        command.run != estimatePassword)
        text += QStringLiteral("\n--password-stdin reads the master password from the first line "
                               "of standard input.\n");
    text += QStringLiteral("-q, --quiet leaves out the line that says what was done.\n");
    return text;
}

} // namespace sepal::cli
