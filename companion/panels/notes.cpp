// The stored form of notes and the notes file; see the header.
#include "notes.h"

#include "code_pages.h"
#include "SafeFileWriter.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

namespace mirex {

namespace {

// U+0001 U+0002 stands for one line break in a stored note. ReadNotesFile keeps this pair while
// dropping other control characters.
const QString kBreak = QStringLiteral("\x01\x02");

QString StampFormat()
{
    // The long time format may carry a time zone ("t"), which does not read back.
    QString time = QLocale().timeFormat(QLocale::LongFormat);
    // Removes each run of "t" together with the blanks around it, so "HH:mm:ss t" becomes
    // "HH:mm:ss".
    time.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return QLocale().dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time.trimmed();
}

} // namespace

QString EncodeNote(const QString& text)
{
    QString out = text;
    // CR LF is replaced first, so a Windows break becomes one pair rather than two.
    out.replace(QStringLiteral("\r\n"), kBreak);
    out.replace(QLatin1Char('\r'), kBreak);
    out.replace(QLatin1Char('\n'), kBreak);
    return out;
}

QString DecodeNote(const QString& stored)
{
    QString out = stored;
    out.replace(kBreak, QStringLiteral("\n"));
    return out;
}

QString NoteStamp(const QDateTime& when)
{
    return QLocale().toString(when, StampFormat());
}

bool IsNoteStamp(const QString& line)
{
    const QString s = line.trimmed();
    // Blanks around the line disqualify it: a stamp must be the whole line exactly.
    if (s.isEmpty() || s != line)
        return false;
    const QString formats[] = {StampFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("dd.MM.yyyy HH:mm:ss"),
                               QStringLiteral("d.MM.yyyy HH:mm:ss")};
    for (const QString& f : formats) {
        const QDateTime t = QLocale().toDateTime(s, f);
        // Printing the parsed value back and comparing it rejects lenient parses, such as a
        // different digit count, so ordinary text is not mistaken for a stamp.
        if (t.isValid() && QLocale().toString(t, f) == s)
            return true;
    }
    return false;
}

QString MakeNote(const QString& text, const QDateTime& when)
{
    return EncodeNote(NoteStamp(when) + QLatin1Char('\n') + text);
}

QString NoteBody(const QString& stored)
{
    const QString text = DecodeNote(stored);
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    const QString first = nl < 0 ? text : text.left(nl);
    if (IsNoteStamp(first))
        return nl < 0 ? QString() : text.mid(nl + 1);
    return text;
}

QStringList ReadNotesFile(const QString& path, platform::WholeFile* read)
{
    platform::WholeFile file = platform::readWholeFile(path, platform::kMaxListFileBytes);
    // The bytes are moved out before the result is copied into `read`, so the caller gets the
    // status without a second copy of the contents.
    const QByteArray bytes = std::move(file.bytes);
    if (read)
        *read = file;
    if (!file.ok())
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = decodeWin1250(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList notes;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QString clean;
        clean.reserve(line.size());
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (c == QChar(1) && i + 1 < line.size() && line[i + 1] == QChar(2)) {
                clean += kBreak;
                ++i;
            } else if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) {
                clean += c;
            }
        }
        // Lines holding only blanks, including ones left after dropping control characters, are
        // not notes.
        if (!clean.trimmed().isEmpty())
            notes << clean;
    }
    return notes;
}

bool WriteNotesFile(const QString& path, const QStringList& notes, QString* error)
{
    QByteArray bytes;
    for (const QString& note : notes)
        bytes += EncodeNote(note).toUtf8() + "\n";
    return platform::WriteFileSafely(path, bytes, error);
}

QStringList MergeNotes(const QStringList& base, const QStringList& theirs, const QStringList& mine)
{
    QStringList out;
    // Example: base {A,B}, theirs {B,C}, mine {A,B,D}. A goes because the other instance deleted
    // it, B and D stay, then C is added: {B,D,C}. A note this run deleted is in base, so theirs
    // cannot bring it back.
    for (const QString& note : mine)
        if (!(base.contains(note) && !theirs.contains(note)))
            out << note;
    for (const QString& note : theirs)
        if (!base.contains(note) && !out.contains(note))
            out << note;
    return out;
}

} // namespace mirex
