#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QRegularExpression>
#include <QString>

namespace mirovel::backend::test {

/** A dropped mail read back: the headers that tests look at and the decoded text part. */
struct DroppedMail
{
    QString fileName;
    QString to;
    QString subject;
    QString text;
    QString html;
    QByteArray raw;
};

inline QString decodeWords(const QByteArray &value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    const QString text = QString::fromLatin1(value);
    if (!text.contains(QLatin1String("=?UTF-8?B?")))
        return text;
    QByteArray bytes;
    auto it = word.globalMatch(text);
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

inline QByteArray header(const QByteArray &raw, const QByteArray &name)
{
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
    QByteArray value;
    bool in = false;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (in && (l.startsWith(' ') || l.startsWith('\t'))) {
            value += l.trimmed();
            continue;
        }
        in = l.toLower().startsWith(name.toLower() + ":");
        if (in)
            value = l.mid(name.size() + 1).trimmed();
        else if (!value.isEmpty())
            break;
    }
    return value;
}

/** The base64 body of the first part of the given type, decoded. */
inline QString partText(const QByteArray &raw, const QByteArray &type)
{
    const qsizetype at = raw.indexOf("Content-Type: " + type);
    if (at < 0)
        return QString();
    const qsizetype start = raw.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = raw.indexOf("--", start);
    return QString::fromUtf8(QByteArray::fromBase64(raw.mid(start, end - start).replace("\r\n", "")));
}

inline DroppedMail parseMail(const QByteArray &raw, const QString &fileName = QString())
{
    DroppedMail mail;
    mail.fileName = fileName;
    mail.raw = raw;
    mail.to = QString::fromLatin1(header(raw, "To"));
    mail.subject = decodeWords(header(raw, "Subject"));
    mail.text = partText(raw, "text/plain");
    mail.html = partText(raw, "text/html");
    return mail;
}

/** Every mail in the folder, oldest first (the file names start with the UTC time). */
inline QList<DroppedMail> droppedMails(const QString &folder)
{
    QList<DroppedMail> mails;
    QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            mails << parseMail(file.readAll(), name);
    }
    return mails;
}

/** The six-digit code of the one code mail waiting for `address` (empty when
 *  there is none or more than one); every mail read is removed, so the next
 *  call sees only what was sent after this one. */
inline QString takeCode(const QString &folder, const QString &address)
{
    static const QRegularExpression digits(QStringLiteral("\\b(\\d{6})\\b"));
    QString code;
    int found = 0;
    for (const DroppedMail &mail : droppedMails(folder)) {
        QFile::remove(QDir(folder).filePath(mail.fileName));
        const QString inSubject = digits.match(mail.subject).captured(1);
        if (mail.to == address && !inSubject.isEmpty()) {
            ++found;
            code = inSubject;
        }
    }
    return found == 1 ? code : QString();
}

} // namespace mirovel::backend::test
