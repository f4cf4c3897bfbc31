#pragma once

#include "core/entry.h"

#include <QByteArray>
#include <QList>

namespace sepal::bench {

// The entries as a KeePass 2 XML export, earlier passwords as history, for `keepassxc-cli import`,
// so that KeePassXC can be measured on the same logins.
QByteArray keepassXml(const QList<Entry> &entries);

} // namespace sepal::bench
