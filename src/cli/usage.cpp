/*
 * Holds the command line's help in two forms. usageText returns one fixed text written out by
 * hand: the commands grouped by how they use the vault, then the options, the JSON shapes and the
 * exit statuses. shellUsageText is put together on each call from commandTable(), so a command
 * added to the table with inShell set shows up in the shell's list by itself, while the long text
 * has to be edited for it. Both only return their text and print nothing, and they share no state.
 */
#include "usage.h"

#include "command_table.h"

namespace sepal::cli {

// The limits, defaults, JSON keys and exit statuses in this text are plain characters, tied to no
// constant, so a change to one of them elsewhere has to be repeated here by hand. For example, the
// text gives exit status 3 for a wrong master password; if the status that goes with that error
// changed, this would still say 3.
QString usageText() {
    // The raw literal keeps blanks and line feeds exactly as typed. The text starts right after
    // the opening parenthesis, so there is no empty first line, and the closing parenthesis stands
    // on its own line, so the text ends in a line feed. A closing parenthesis followed directly by
    // a double quote would end the literal early; the reverse order, as in (default "-"), is
    // harmless. Command descriptions start after 32 characters and those under Options after 22,
    // so new lines have to be padded with blanks to match.
    return QStringLiteral(R"(Usage: sepal-cli [--data-dir DIR] COMMAND [OPTIONS]

The sepal vault from a terminal: the same vault file as the sepal window, in the same
data directory unless --data-dir names another.

Reading (works while the window has the vault open):
  ls [QUERY] [--favorites] [--ids]
                                titles and usernames in the vault's order, filtered like
                                the window's search (title, username, website); --ids
                                shows each entry's ID first
  show NAME [--field F]         one entry; F is password, username, url, notes, history
                                (earlier passwords) or totp (the two-factor secret); only
                                --field password, history or totp prints a secret
  totp NAME [--watch]           the current two-factor code; --watch shows it and the
                                seconds it has left until Ctrl+C
  clip NAME [--field password|username|totp] [--seconds N]
                                copies the value to the clipboard, marked as a secret, and
                                clears it after N seconds (default 30) or at Ctrl+C unless
                                something else was copied since; needs a display
  health                        score, counts and flagged entries
  export FILE.csv|- --yes       every login as CSV (title,url,username,password,notes,totp),
                                a new file readable only by you (never over an existing
                                one), or "-" for standard output when it is no terminal

Writing (take the vault's lock; refused while the window has the vault open):
  init                          create a vault (refused when one exists)
  add --title T [--username U] [--url URL] [--notes N] [--favorite]
      [--generate [GENERATOR OPTIONS] | --no-password] [--totp-stdin]
                                the entry's password is asked for unless generated
  add --json                    entries as JSON from standard input (the form of show
                                --json with a "password"), saved at once
  edit NAME [--title T] [--username U] [--url URL] [--notes N]
      [--ask-password | --generate [GENERATOR OPTIONS]] [--totp-stdin]
                                --totp-stdin reads a two-factor secret (otpauth URI or
                                Base32) after any password; an empty line removes it
  rm NAME [--yes]               delete an entry (asks unless --yes)
  fav NAME                      mark or unmark as favourite
  import FILE.csv|- [--dry-run] [--delete-file]
                                logins from a browser or password-manager export ("-":
                                from standard input); --dry-run only counts (new, already
                                present, without password); --delete-file overwrites the
                                export with zeros and deletes it after the import
  breaches                      check every password with Have I Been Pwned (only the
                                first 5 characters of each SHA-1 hash are sent)

One unlock for many commands:
  shell                         asks the master password once, then reads commands line by
                                line until exit, Ctrl+D or 5 minutes without input

No vault needed:
  generate [GENERATOR OPTIONS]  a random password without look-alike characters
  passphrase [--words N] [--separator S]
                                N capitalised words (default 5, 1 to 20) joined by S
                                (default "-")
  estimate                      the strength and bits of a password read from standard
                                input

Generator options: -l, --length N (default 20, 4 to 256), --no-upper, --no-digits,
--no-symbols, --exclude CHARS.

Only in the sepal window: change-master (change the master password) and
pin set|remove (quick unlock with a PIN).

NAME is an entry's ID, its title (compared without regard to case) or TITLE/USERNAME;
when it fits several entries, the command stops and lists them.

Options:
  --data-dir DIR      the vault's directory
  --password-stdin    read the master password from the first line of standard input;
                      add and edit --ask-password read the entry's password from the
                      second line, init reads the new master password once
  --json              machine-readable output of ls, show, health, import, breaches,
                      estimate
  --yes               confirm rm and export without asking
  -q, --quiet         no line that says what was done
  -h, --help          this text; "help COMMAND" or "COMMAND --help" for one command
  --version           the program's version

The master password is never taken as an argument: it is asked for on the terminal
without echo, or read with --password-stdin.

JSON output (one compact document and a line feed):
  ls        [{"id","title","username","url","favorite"}, ...]
  show      {"id","title","username","url","favorite","notes","hasPassword","createdAt",
             "updatedAt","passwordChangedAt","historyCount","breachCount","issues"}
  show --field F   {"F": text}; history: {"history": [{"password","changedAt"}, ...]}
  health    {"score","total","counts":{"weak","reused","old","breached"},
             "flagged":[{"id","title","username","url","favorite","issues"}, ...]}
  import    {"new","duplicates","withoutPassword","unreadableTotp","imported","fileDeleted"}
  breaches  {"checkedPasswords","breached":[{"id","title","username","breachCount"}]}
  estimate  {"strength","bits"}
  totp      {"code","secondsLeft"}
Times are local, ISO 8601 without a zone; issues are "weak", "reused", "old",
"breached"; breachCount is null when the password was never checked.

Exit status: 0 done, 1 failure (nothing changed unless the message says so), 2 wrong
usage, 3 wrong master password.
)");
}

// The rows keep the table's order. With no row marked inShell the result is still the heading and
// the closing lines.
QString shellUsageText() {
    QString text = QStringLiteral("Commands, as for sepal-cli, without --data-dir and "
                                  "--password-stdin:\n");
    // A row with the synopsis "ls [QUERY]" becomes "  ls [QUERY]" and a line feed. The synopsis is
    // put in by a single arg call, which does not scan the inserted text again, so a percent sign
    // in it stays as it is.
    for (const Command &command : commandTable())
        if (command.inShell)
            text += QStringLiteral("  %1\n").arg(QString::fromUtf8(command.synopsis));
    // The exit line is added by hand after the loop, so a table row for exit marked inShell would
    // list it twice.
    text += QStringLiteral("  exit\n\"help COMMAND\" describes one command. Quote words that "
                           "hold blanks: add --title \"My bank\".\n");
    return text;
}

} // namespace sepal::cli
