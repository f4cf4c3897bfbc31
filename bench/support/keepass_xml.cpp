/*
 * Streams logins into a KeePass 2 XML document with a single group that holds them all. keepassXml
 * writes the frame and calls entry for each login, which calls itself for each earlier password to
 * nest the history. writeEndElement closes the element opened last, so every start needs its own
 * end in the right place.
 */
#include "keepass_xml.h"

#include <QUuid>
#include <QXmlStreamWriter>

namespace sepal::bench {

namespace {

// ISODate carries whole seconds, so the stored microseconds are dropped: 12:00:00.750000 is
// written as 12:00:00Z.
QString utc(const DateTime &time) {
    return time.toQDateTime().toUTC().toString(Qt::ISODate);
}

// A secret is only flagged by the attribute; its text stays readable, in keeping with writeKdbx4,
// whose inner stream encrypts no value.
void field(QXmlStreamWriter &xml, const QString &key, const QString &value, bool secret = false) {
    xml.writeStartElement(QStringLiteral("String"));
    xml.writeTextElement(QStringLiteral("Key"), key);
    xml.writeStartElement(QStringLiteral("Value"));
    if (secret)
        xml.writeAttribute(QStringLiteral("ProtectInMemory"), QStringLiteral("True"));
    xml.writeCharacters(value);
    xml.writeEndElement();
    xml.writeEndElement();
}

// Drawn anew at each call, so two exports of the same logins differ.
void uuid(QXmlStreamWriter &xml) {
    xml.writeTextElement(QStringLiteral("UUID"),
                         QString::fromLatin1(QUuid::createUuid().toRfc4122().toBase64()));
}

void entry(QXmlStreamWriter &xml, const Entry &login, const QString &password,
           const DateTime &modified, const QList<PasswordHistory> *history) {
    xml.writeStartElement(QStringLiteral("Entry"));
    uuid(xml);
    xml.writeStartElement(QStringLiteral("Times"));
    xml.writeTextElement(QStringLiteral("CreationTime"), utc(login.createdAt));
    xml.writeTextElement(QStringLiteral("LastModificationTime"), utc(modified));
    xml.writeTextElement(QStringLiteral("LastAccessTime"), utc(modified));
    xml.writeEndElement();
    field(xml, QStringLiteral("Title"), login.title);
    field(xml, QStringLiteral("UserName"), login.username);
    field(xml, QStringLiteral("Password"), password, true);
    field(xml, QStringLiteral("URL"), login.url);
    field(xml, QStringLiteral("Notes"), login.notes);
    if (history && !history->isEmpty()) {
        xml.writeStartElement(QStringLiteral("History"));
        // Reversed because the generated lists hold the newest password first, and here the oldest
        // leads. The null history ends the recursion after one level; title, user name and the
        // other fields repeat the current login's.
        for (auto earlier = history->crbegin(); earlier != history->crend(); ++earlier)
            entry(xml, login, earlier->password, earlier->changedAt, nullptr);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

QByteArray keepassXml(const QList<Entry> &entries) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("KeePassFile"));
    xml.writeStartElement(QStringLiteral("Meta"));
    xml.writeTextElement(QStringLiteral("DatabaseName"), QStringLiteral("bench"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Root"));
    xml.writeStartElement(QStringLiteral("Group"));
    uuid(xml);
    xml.writeTextElement(QStringLiteral("Name"), QStringLiteral("Root"));
    for (const Entry &login : entries)
        entry(xml, login, login.password, login.updatedAt, &login.history);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace sepal::bench
