#include "usage.h"

namespace sepal::cli {

QString usageText() {
    return QStringLiteral(R"(Usage: sepal-cli [--data-dir DIR] COMMAND [OPTIONS]

The sepal vault from a terminal: the same vault file as the sepal window, in the same
data directory unless --data-dir names another.

Reading (works while the window has the vault open):
  ls [QUERY] [--favorites]      titles and usernames in the vault's order, filtered like
                                the window's search (title, username, website)
  show NAME|ID [--field F]      one entry; F is password, username, url, notes or history
                                (earlier passwords); only --field password or history
                                prints a secret
  health                        score, counts and flagged entries
  export FILE.csv --yes         every login as CSV (title,url,username,password,notes), a
                                new file readable only by you; never overwrites a file

Writing (take the vault's lock; refused while the window has the vault open):
  init                          create a vault (refused when one exists)
  add --title T [--username U] [--url URL] [--notes N] [--favorite]
      [--generate [GENERATOR OPTIONS] | --no-password]
                                the entry's password is asked for unless generated
  edit NAME|ID [--title T] [--username U] [--url URL] [--notes N]
      [--ask-password | --generate [GENERATOR OPTIONS]]
  rm NAME|ID [--yes]            delete an entry (asks unless --yes)
  fav NAME|ID                   mark or unmark as favourite
  import FILE.csv [--dry-run] [--delete-file]
                                logins from a browser or password-manager export;
                                --dry-run only counts (new, already present, without
                                password); --delete-file overwrites the export with zeros
                                and deletes it after the import
  breaches                      check every password with Have I Been Pwned (only the
                                first 5 characters of each SHA-1 hash are sent)

No vault needed:
  generate [GENERATOR OPTIONS]  a random password without look-alike characters
  passphrase [--words N]        N capitalised words (default 5, 1 to 20)

Generator options: --length N (default 20, 4 to 256), --no-upper, --no-digits,
--no-symbols.

Only in the sepal window: change-master (change the master password) and
pin set|remove (quick unlock with a PIN).

NAME is an entry's title, compared without regard to case; when several entries share
it, the command stops and lists their IDs.

Options:
  --data-dir DIR      the vault's directory
  --password-stdin    read the master password from the first line of standard input;
                      add and edit --ask-password read the entry's password from the
                      second line, init reads the new master password once
  --json              machine-readable output of ls, show, health, import, breaches
  --yes               confirm rm and export without asking
  -h, --help          this text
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
  import    {"new","duplicates","withoutPassword","imported","fileDeleted"}
  breaches  {"checkedPasswords","breached":[{"id","title","username","breachCount"}]}
Times are local, ISO 8601 without a zone; issues are "weak", "reused", "old",
"breached"; breachCount is null when the password was never checked.

Exit status: 0 done, 1 failure (nothing changed unless the message says so), 2 wrong
usage, 3 wrong master password.
)");
}

} // namespace sepal::cli
