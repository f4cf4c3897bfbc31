/*
 * Answers the command line with text: both lookups walk the arguments after the program's path and
 * return the words to print, or nothing when they have no answer. The first match decides, so
 * "sepal -v --help" gives the version. An unknown option does not stop the search for an
 * information option: for "sepal --foo -h" both lookups have an answer, and the order in which the
 * caller asks them settles which one counts.
 */
#include "command_line.h"

#include "core/app_info.h"

namespace sepal {

namespace {

QString usage() {
    return QStringLiteral("Penggunaan: sepal [opsi]\n"
                          "\n"
                          "Pengelola kata sandi untuk satu orang di satu komputer.\n"
                          "Jika sepal sudah berjalan, jendelanya dibawa ke depan.\n"
                          "\n"
                          "Opsi:\n"
                          "  -h, --help     Tampilkan bantuan ini lalu keluar.\n"
                          "  -v, --version  Tampilkan versi lalu keluar.\n"
                          "\n"
                          "Kode keluar: 0 setelah jendela ditutup, 1 bila jendela tidak bisa\n"
                          "dibuat, 2 untuk opsi yang tidak dikenal.\n");
}

// Accepts the same four spellings that informationRequested answers. An option added there but not
// here would also be reported as unknown.
bool isKnown(const QString &argument) {
    for (const char *known : {"--help", "-h", "--version", "-v"})
        if (argument == QLatin1String(known))
            return true;
    return false;
}

} // namespace

std::optional<QString> informationRequested(const QStringList &arguments) {
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return usage();
        }
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            return QStringLiteral("sepal %1\n").arg(programVersion());
        }
    }
    return std::nullopt;
}

std::optional<QString> unknownOption(const QStringList &arguments) {
    for (const QString &argument : arguments.mid(1)) {
        if (!isKnown(argument))
            return QStringLiteral("sepal: opsi tidak dikenal: %1\n"
                                  "Ketik \"sepal --help\" untuk melihat opsi yang ada.\n")
                .arg(argument);
    }
    return std::nullopt;
}

} // namespace sepal
