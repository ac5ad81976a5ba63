// Loading and saving documents: line breaks and code pages round trip byte for byte.
#include "EditDocument.h"
#include "TextFileLimit.h"
#include "EditTextCodec.h"
#include "EditTextWriter.h"

#include "../support/ChildProcess.h"
#include "../support/EncodingFixtures.h"
#include "../support/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

namespace {
QByteArray readAll(const QString &path) { return testsupport::FileBytes(path, "<unreadable>"); }
bool writeAll(const QString &path, const QByteArray &bytes) { return testsupport::WriteBytes(path, bytes); }
}  // namespace

class FilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void lineBreaksRoundTrip_data();
    void lineBreaksRoundTrip();
    void mixedLineBreaksSaveUniform();
    void mixedLineBreaksKeptLineByLine();
    void encodingFixtures();
    void crlfPassAgreesWithPlainOne();
    void codePagesRoundTrip_data();
    void codePagesRoundTrip();
    void detection_data();
    void detection();
    void iso2022OtherEscapesKeepEveryCharacter();
    void unwritableCharacterKeepsOldFile();
    void unreadableBytesKeepTheFile_data();
    void unreadableBytesKeepTheFile();
    void missingFileKeepsText();
    void cutSaveKeepsOldFileAndLink();
    void bigTextWrittenInSlicesAsInOnePiece();
    void editedTextWrittenInSlices();
    void loneCrInCrLfTextConverted_data();
    void loneCrInCrLfTextConverted();
    void codePageTextWrittenInSlices_data();
    void codePageTextWrittenInSlices();
    void fitsCodePageAsTheWholeTextDoes_data();
    void fitsCodePageAsTheWholeTextDoes();
    void saveTellsItsProgress();

private:
    QTemporaryDir dir_;
};

void FilesTest::lineBreaksRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("saveFileFormat");
    QTest::addRow("CR LF") << QByteArray("<p>\r\n  one\r\n</p>\r\n") << 1;
    QTest::addRow("LF") << QByteArray("<p>\n  one\n</p>\n") << 2;
    QTest::addRow("CR") << QByteArray("<p>\r  one\r</p>") << 3;
    QTest::addRow("empty lines") << QByteArray("\n\n\nx\n\n") << 2;
    QTest::addRow("unknown setting 0 is CR LF") << QByteArray("a\r\nb") << 0;
    QTest::addRow("unknown setting 4 is CR LF") << QByteArray("a\r\n") << 4;
}

void FilesTest::lineBreaksRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, saveFileFormat);
    const QString in = dir_.filePath(QStringLiteral("in.html"));
    const QString out = dir_.filePath(QStringLiteral("out.html"));
    QVERIFY(writeAll(in, bytes));
    EditDocument doc;
    QString error;
    QVERIFY2(doc.loadFromFile(in, 0, &error), qPrintable(error));
    // Inside, every line break is CR LF.
    QVERIFY(!doc.text().contains(QRegularExpression(QStringLiteral("\r(?!\n)|(?<!\r)\n"))));
    QVERIFY(!doc.isModified());
    QVERIFY2(doc.saveToFile(out, doc.codePage(), doc.hasSignature(), lineBreakFromSaveFileFormat(saveFileFormat), &error), qPrintable(error));
    QCOMPARE(readAll(out), bytes);
}

// The CR LF pass skips runs without a line break a word at a time: every kind of break, at every place
// around those steps (and at the ends), gives what a byte-by-byte pass gives, and text that holds CR LF
// already comes back as it is, without a copy.
void FilesTest::crlfPassAgreesWithPlainOne()
{
    const auto plain = [](const QByteArray &in) {
        QByteArray out;
        for (qsizetype i = 0; i < in.size(); ++i) {
            if (in[i] == '\r' || in[i] == '\n') {
                out += "\r\n";
                if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')
                    ++i;
            } else {
                out += in[i];
            }
        }
        return out;
    };
    const QByteArray breaks[] = {"\r", "\n", "\r\n", "\n\r", "\r\r\n"};
    for (int length = 0; length <= 20; ++length)
        for (int at = 0; at <= length; ++at)
            for (const QByteArray &b : breaks) {
                QByteArray in(length, 'x');
                in.insert(at, b);
                in.append(QByteArray(at % 3, '\xc3'));  // bytes above ASCII after it, too
                QCOMPARE(crlfLineBreaks(in), plain(in));
                const QByteArray crlf = plain(in) + QByteArray(9, 'y') + "\r\n";
                const QByteArray same = crlfLineBreaks(crlf);
                QCOMPARE(same, crlf);
                QCOMPARE(same.constData(), crlf.constData());
            }
}

// A file with mixed line breaks saves with the one the setting names.
void FilesTest::mixedLineBreaksSaveUniform()
{
    const QString in = dir_.filePath(QStringLiteral("mixed.txt"));
    const QString out = dir_.filePath(QStringLiteral("mixed-out.txt"));
    QVERIFY(writeAll(in, "a\rb\nc\r\nd"));
    EditDocument doc;
    QVERIFY(doc.loadFromFile(in, 0));
    QCOMPARE(doc.lineCount(), 4);
    QVERIFY(doc.saveToFile(out, doc.codePage(), false, LineBreak::Lf));
    QCOMPARE(readAll(out), QByteArray("a\nb\nc\nd"));
}

// Saved with the file's own break, each line keeps the break it had, also after edits elsewhere; lines
// typed in take the file's first break.
void FilesTest::mixedLineBreaksKeptLineByLine()
{
    const QString in = dir_.filePath(QStringLiteral("mixed-kept.txt"));
    const QString out = dir_.filePath(QStringLiteral("mixed-kept-out.txt"));
    QVERIFY(writeAll(in, "a\r\nb\nc\n"));
    EditDocument doc;
    QVERIFY(doc.loadFromFile(in, 0));
    QCOMPARE(doc.fileLineBreak(), std::optional<LineBreak>(LineBreak::CrLf));
    QVERIFY(doc.saveToFile(out, doc.codePage(), false, *doc.fileLineBreak()));
    QCOMPARE(readAll(out), QByteArray("a\r\nb\nc\n"));

    // A line typed in before "b" (its break is the file's first one); "b" and "c" keep LF.
    doc.insertText(3, QStringLiteral("new\r\n"));
    QVERIFY(doc.saveToFile(out, doc.codePage(), false, *doc.fileLineBreak()));
    QCOMPARE(readAll(out), QByteArray("a\r\nnew\r\nb\nc\n"));

    // A tool's text of other lines has no breaks of the file's any more, and the document says so.
    QVERIFY(!doc.lineBreaksJoined());
    doc.replaceText(QStringLiteral("x\r\ny\r\n"));
    QVERIFY(doc.lineBreaksJoined());
    QVERIFY(doc.saveToFile(out, doc.codePage(), false, *doc.fileLineBreak()));
    QCOMPARE(readAll(out), QByteArray("x\r\ny\r\n"));
    // One of as many lines keeps each line's break by its number.
    QVERIFY(doc.loadFromFile(in, 0));
    QVERIFY(!doc.lineBreaksJoined());
    doc.replaceText(QStringLiteral("A\r\nB\r\nC\r\n"));
    QVERIFY(!doc.lineBreaksJoined());
    QVERIFY(doc.saveToFile(out, doc.codePage(), false, *doc.fileLineBreak()));
    QCOMPARE(readAll(out), QByteArray("A\r\nB\nC\n"));

    // The same when the text waits for a view.
    EditDocument later;
    QVERIFY(later.loadFromFile(in, 0, nullptr, EditDocument::HandOver::WhenShown));
    QVERIFY(later.saveToFile(out, later.codePage(), false, *later.fileLineBreak()));
    QCOMPARE(readAll(out), QByteArray("a\r\nb\nc\n"));
    later.handOverText();
    QVERIFY(later.saveToFile(out, later.codePage(), false, *later.fileLineBreak()));
    QCOMPARE(readAll(out), QByteArray("a\r\nb\nc\n"));
}

// The table of small files in tests/fixtures/encodings (cases.txt says what each holds): the code page
// detection picks, the text shown, and an unchanged save that gives the same bytes back, or that refuses
// (the file kept) where the code page could not read every byte.
void FilesTest::encodingFixtures()
{
    const std::vector<testsupport::EncodingCase> cases = testsupport::EncodingCases();
    QVERIFY(cases.size() > 20);
    QVERIFY(setAnsiCodePageOverride(1252));
    for (const testsupport::EncodingCase &c : cases) {
        EditDocument doc;
        QString error;
        QVERIFY2(doc.loadFromFile(c.path, 0, &error), qPrintable(error));
        QVERIFY2(doc.codePage() == c.quorinCodePage,
                 qPrintable(QStringLiteral("%1: code page %2, not %3").arg(c.name).arg(doc.codePage()).arg(c.quorinCodePage)));
        if (c.quorinShowsText)
            QVERIFY2(doc.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")) ==
                         QString(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                     qPrintable(c.name + QStringLiteral(": ") + doc.text()));
        const QString out = dir_.filePath(QStringLiteral("fixture-out"));
        QVERIFY(writeAll(out, "old"));
        const bool saved = doc.saveToFile(out, doc.codePage(), doc.hasSignature(),
                                          doc.fileLineBreak().value_or(LineBreak::CrLf), &error);
        if (doc.unreadableLine() > 0) {
            QVERIFY2(!saved, qPrintable(c.name));
            QCOMPARE(readAll(out), QByteArray("old"));
        } else {
            QVERIFY2(saved, qPrintable(c.name + QStringLiteral(": ") + error));
            QVERIFY2(readAll(out) == c.bytes, qPrintable(c.name));
        }
    }
    setAnsiCodePageOverride(0);
}

void FilesTest::codePagesRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("givenCodePage");
    QTest::addColumn<int>("expectedCodePage");
    QTest::addColumn<bool>("signature");
    QTest::addColumn<QString>("text");
    // "Zażółć" in Windows-1250, declared in the page.
    QTest::addRow("windows-1250")
        << QByteArray("<meta charset=\"windows-1250\">\r\nZa\xBF\xF3\xB3\xE6\r\n") << 0 << 1250 << false
        << QStringLiteral("<meta charset=\"windows-1250\">\r\nZażółć\r\n");
    QTest::addRow("windows-1250 given") << QByteArray("Za\xBF\xF3\xB3\xE6") << 1250 << 1250 << false
                                        << QStringLiteral("Zażółć");
    QTest::addRow("utf-16 le signature") << QByteArray("\xFF\xFE" "a\0\x7C\x01\r\0\n\0", 10) << 0 << 1200 << true
                                         << QStringLiteral("aż\r\n");
    QTest::addRow("utf-8 signature") << QByteArray("\xEF\xBB\xBFg\xC4\x99\xC5\x9B\r\n") << 0 << 65001 << true
                                     << QStringLiteral("gęś\r\n");
    QTest::addRow("utf-8 plain") << QByteArray("\xE6\x97\xA5\xF0\x9F\x98\x80 x\r\n") << 0 << 65001 << false
                                 << QStringLiteral("日\U0001F600 x\r\n");
}

void FilesTest::codePagesRoundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, givenCodePage);
    QFETCH(int, expectedCodePage);
    QFETCH(bool, signature);
    QFETCH(QString, text);
    const QString in = dir_.filePath(QStringLiteral("cp-in.txt"));
    const QString out = dir_.filePath(QStringLiteral("cp-out.txt"));
    QVERIFY(writeAll(in, bytes));
    EditDocument doc;
    QString error;
    QVERIFY2(doc.loadFromFile(in, givenCodePage, &error), qPrintable(error));
    QCOMPARE(doc.text(), text);
    QCOMPARE(doc.codePage(), expectedCodePage);
    QCOMPARE(doc.hasSignature(), signature);
    QVERIFY2(doc.saveToFile(out, doc.codePage(), doc.hasSignature(), LineBreak::CrLf, &error), qPrintable(error));
    QCOMPARE(readAll(out), bytes);
}

void FilesTest::detection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    const int ansi = systemAnsiCodePage();
    QTest::addRow("ascii is ansi") << QByteArray("plain") << ansi;
    QTest::addRow("bad utf-8 is ansi") << QByteArray("caf\xE9") << ansi;
    QTest::addRow("declared utf-8 but invalid") << QByteArray("<meta charset=utf-8>caf\xE9") << ansi;
    QTest::addRow("xml declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a/>") << 28592;
    QTest::addRow("unknown charset, utf-8 bytes") << QByteArray("<meta charset=\"x-nothing\">\xC5\x82") << 65001;
    QTest::addRow("utf-16 be signature") << QByteArray("\xFE\xFF\0a", 4) << 1201;
    // Browsers read ISO-8859-11 and TIS-620 as Windows-874, and refuse ISO-2022-KR as a declaration.
    QTest::addRow("declared iso-8859-11") << QByteArray("<meta charset=\"iso-8859-11\"><p>\xA1\xA2</p>") << 874;
    QTest::addRow("declared tis-620") << QByteArray("<meta charset=\"TIS-620\"><p>\xA1\xA2</p>") << 874;
    QTest::addRow("declared iso-2022-kr") << QByteArray("<meta charset=\"iso-2022-kr\"><p>plain</p>") << ansi;
    QTest::addRow("declared euc-tw") << QByteArray("<meta charset=\"euc-tw\"><p>\xC4\xE3</p>") << 51950;
    // An escape in a plain ASCII text makes no ISO-2022 page of it.
    QTest::addRow("ascii with an escape") << QByteArray("a \x1b[1mbold\x1b[0m text\n") << ansi;
}

void FilesTest::detection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QCOMPARE(detectCodePage(bytes), expected);
}

// ISO-2022-JP written with escapes of another form than the program's (JIS-Roman, no return to ASCII at
// a line's end): the save gives every character back, in the standard escapes, and says nothing lost.
void FilesTest::iso2022OtherEscapesKeepEveryCharacter()
{
    const QByteArray bytes("\x1b(Jab\\c~\x1b(B\r\n\x1b$B$3$s$K$A$O\r\nx\x1b$B4A;z\x1b(B\r\n");
    const QString in = dir_.filePath(QStringLiteral("jis-in.txt"));
    const QString out = dir_.filePath(QStringLiteral("jis-out.txt"));
    QVERIFY(writeAll(in, bytes));
    EditDocument doc;
    QString error;
    QVERIFY2(doc.loadFromFile(in, 50220, &error), qPrintable(error));
    QCOMPARE(doc.unreadableLine(), 0);
    const QString text = doc.text();
    QCOMPARE(text, QStringLiteral("ab\u00A5c\u203E\r\nこんにちは\r\nx漢字\r\n"));
    QVERIFY2(doc.saveToFile(out, doc.codePage(), false, LineBreak::CrLf, &error), qPrintable(error));
    const QByteArray written = readAll(out);
    EditDocument again;
    QVERIFY2(again.loadFromFile(out, 50220, &error), qPrintable(error));
    QCOMPARE(again.text(), text);
    // Written once more, the standard form stays as it is.
    QVERIFY2(again.saveToFile(out, again.codePage(), false, LineBreak::CrLf, &error), qPrintable(error));
    QCOMPARE(readAll(out), written);
}

void FilesTest::unwritableCharacterKeepsOldFile()
{
    const QString path = dir_.filePath(QStringLiteral("keep.txt"));
    QVERIFY(writeAll(path, "OLD"));
    EditDocument doc;
    doc.setText(QStringLiteral("line one\r\nžluť 日本"));
    QString error;
    QVERIFY(!doc.saveToFile(path, 1250, false, LineBreak::CrLf, &error));
    QVERIFY2(error.contains(QStringLiteral("U+65E5")) && error.contains(QStringLiteral("line 2")), qPrintable(error));
    QCOMPARE(readAll(path), QByteArray("OLD"));
    // Refused slices after the start: counted over the whole text, the first named with its line, as a
    // conversion of the whole text names them.
    doc.setText(QStringLiteral("a\r\nb\rc\n").repeated(40) + QStringLiteral("日 x 本\r\nż\r\n語"));
    QByteArray unused;
    QString whole;
    QVERIFY(!encodeText(doc.text(), 1250, false, unused, &whole));
    QVERIFY2(whole.startsWith(QStringLiteral("3 character(s)")) && whole.contains(QStringLiteral("line 121")),
             qPrintable(whole));
    QVERIFY(!writeTextToFile(doc, path, 1250, {}, std::nullopt, &error, 16));
    QCOMPARE(error, whole);
    QCOMPARE(readAll(path), QByteArray("OLD"));
    // A U+FEFF at the start is a character 1250 cannot hold, not a signature to drop.
    doc.setText(QStringLiteral("\uFEFFabc\r\nż"));
    QCOMPARE(doc.text().size(), 7);
    QVERIFY(!textFitsCodePage(doc, 1250));
    QVERIFY(!doc.saveToFile(path, 1250, false, LineBreak::CrLf, &error));
    QVERIFY2(error.contains(QStringLiteral("U+FEFF")) && error.contains(QStringLiteral("line 1")), qPrintable(error));
    QCOMPARE(readAll(path), QByteArray("OLD"));
    // A folder that cannot be written leaves nothing behind and says so.
    QVERIFY(!doc.saveToFile(dir_.filePath(QStringLiteral("no/such/folder/x.txt")), 65001, false, LineBreak::Lf, &error));
    QVERIFY(!error.isEmpty());
}

// A code page forced on bytes it does not fit: the load says on which line the first unreadable bytes stand,
// and no save writes the replacement characters over the file until they are accepted.
void FilesTest::unreadableBytesKeepTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("accepted"); // what a save after accepting writes; empty: no U+FFFD in the page
    QTest::addRow("latin-1 byte as utf-8") << QByteArray("caf\xE9") << 65001 << 1 << 1
                                          << QByteArray("caf\xEF\xBF\xBD");
    QTest::addRow("third line, every break kind") << QByteArray("a\r\nb\rc\xE9 \xFF\n") << 65001 << 3 << 2
                                                  << QByteArray("a\r\nb\rc\xEF\xBF\xBD \xEF\xBF\xBD\n"); // each line's own break
    QTest::addRow("cut sequence at the end") << QByteArray("ok\n\xC5") << 65001 << 2 << 1
                                             << QByteArray("ok\r\n\xEF\xBF\xBD");
    QTest::addRow("shift_jis lead byte without trail") << QByteArray("x\r\n\x82\xFF") << 932 << 2 << 1 << QByteArray();
}

void FilesTest::unreadableBytesKeepTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, codePage);
    QFETCH(int, line);
    QFETCH(int, count);
    QFETCH(QByteArray, accepted);
    const QString path = dir_.filePath(QStringLiteral("unreadable.txt"));
    QVERIFY(writeAll(path, bytes));
    EditDocument doc;
    QString error;
    QVERIFY2(doc.loadFromFile(path, codePage, &error), qPrintable(error));
    QCOMPARE(doc.codePage(), codePage);
    QCOMPARE(doc.unreadableLine(), line);
    QVERIFY(doc.unreadableCount() >= count);
    QVERIFY(!doc.isModified());
    QVERIFY(!doc.saveToFile(path, codePage, false, LineBreak::CrLf, &error));
    QVERIFY2(error.contains(QStringLiteral("line %1").arg(line)), qPrintable(error));
    QCOMPARE(readAll(path), bytes);
    // A copy elsewhere is refused as well: it would hold the replacement characters just the same.
    QVERIFY(!doc.saveToFile(dir_.filePath(QStringLiteral("unreadable-copy.txt")), 65001, false, LineBreak::CrLf));
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("unreadable-copy.txt"))));
    doc.acceptUnreadableBytes();
    QCOMPARE(doc.unreadableLine(), 0);
    if (accepted.isEmpty()) {
        // The replacement character is no character of this page: the encoder refuses it in turn.
        QVERIFY(!doc.saveToFile(path, codePage, false, LineBreak::CrLf, &error));
        QVERIFY2(error.contains(QStringLiteral("U+FFFD")), qPrintable(error));
        QCOMPARE(readAll(path), bytes);
    } else {
        QVERIFY2(doc.saveToFile(path, codePage, false, LineBreak::CrLf, &error), qPrintable(error));
        QCOMPARE(readAll(path), accepted);
    }
    // Bytes the page reads load without a report.
    QVERIFY(writeAll(path, "caf\xC3\xA9"));
    QVERIFY(doc.loadFromFile(path, 65001, &error));
    QCOMPARE(doc.unreadableLine(), 0);
    QCOMPARE(doc.unreadableCount(), 0);
}

void FilesTest::missingFileKeepsText()
{
    EditDocument doc;
    doc.setText(QStringLiteral("kept"));
    QString error;
    QVERIFY(!doc.loadFromFile(dir_.filePath(QStringLiteral("absent.html")), 0, &error));
    QVERIFY(error.contains(QStringLiteral("absent.html")));
    QCOMPARE(doc.text(), QStringLiteral("kept"));

    // A file past the size every part of the program can hold is refused with its size, before it is
    // read (a sparse file: no disk space is used), and the text stays.
    const QString huge = dir_.filePath(QStringLiteral("huge.html"));
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(platform::kMaxTextFileBytes + 1));
    }
    QVERIFY(!doc.loadFromFile(huge, 0, &error));
    QVERIFY2(error.contains(QStringLiteral("files over 512 MB are not opened")), qPrintable(error));
    QCOMPARE(doc.text(), QStringLiteral("kept"));
    QFile::remove(huge);
}

// Saves go through the safe writer: through a link the target is written and the link stays; a save cut
// part-way (the child may write 1 KB) leaves the old file whole and says which step failed.
void FilesTest::cutSaveKeepsOldFileAndLink()
{
    const QString target = dir_.filePath(QStringLiteral("target.html"));
    const QString link = dir_.filePath(QStringLiteral("link.html"));
    QVERIFY(writeAll(target, "OLD"));
    QVERIFY(QFile::link(target, link));
    EditDocument doc;
    doc.setText(QStringLiteral("short"));
    QString error;
    QVERIFY2(doc.saveToFile(link, 65001, false, LineBreak::Lf, &error), qPrintable(error));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("short"));

    doc.setText(QString(50000, QLatin1Char('x')));
    const int code = testsupport::runInChild(
        [&] {
            QString why;
            return !doc.saveToFile(link, 65001, false, LineBreak::Lf, &why) && why.contains(QStringLiteral("part-way")) ? 0 : 1;
        },
        {1024, false});
    QCOMPARE(code, 0);
    QCOMPARE(readAll(target), QByteArray("short"));
    QVERIFY(QFileInfo(link).isSymLink());
}

// A text of several slices, with every kind of line break and characters of two to four bytes placed
// across the places where slices end: written from the buffer, each line break setting (and none, for
// breaks kept) gives the bytes a conversion of the whole text gives.
void FilesTest::bigTextWrittenInSlicesAsInOnePiece()
{
    const qsizetype slice = 1 << 20;
    const QByteArray fill = "<p>lorem ipsum</p>\n";
    QByteArray start;
    while (start.size() + fill.size() < slice - 8)
        start += fill;
    const QByteArray awkward[] = {"\r\n", "\r", "\n", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\r\r\n"};
    const QByteArray mark = "\xEF\xBB\xBF";
    const QString out = dir_.filePath(QStringLiteral("sliced.html"));
    for (const QByteArray &a : awkward)
        for (int shift = -3; shift <= 1; ++shift) {
            // `a` begins `shift` bytes from the end of the first slice: across it, at it, or after it.
            const QByteArray bytes = start + QByteArray(slice + shift - start.size(), 'x') + a + "tail\n";
            EditDocument doc;
            doc.setLineBreakPolicy(LineBreakPolicy::KeepAsGiven);
            doc.setText(QString::fromUtf8(bytes));
            QString error;
            QVERIFY2(writeUtf8ToFile(doc, out, mark, std::nullopt, &error), qPrintable(error));
            QVERIFY(readAll(out) == mark + bytes);
            for (const LineBreak lb : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
                QVERIFY2(writeUtf8ToFile(doc, out, {}, lb, &error), qPrintable(error));
                QVERIFY(readAll(out) == normaliseLineBreaks(doc.text(), lb).toUtf8());
            }
            QVERIFY2(doc.saveToFile(out, codepage::Utf8, true, LineBreak::Lf, &error), qPrintable(error));
            QVERIFY(readAll(out) == mark + normaliseLineBreaks(doc.text(), LineBreak::Lf).toUtf8());
        }
}

// The buffer's gap where the user last typed, in the middle of the page: the slices on both sides of it,
// and the one across it, give the page's bytes; so does the text read back after the save.
void FilesTest::editedTextWrittenInSlices()
{
    const QByteArray line = "<li>\xC5\xBC\xC3\xB3\xC5\x82w \xE6\x97\xA5 \xF0\x9F\x98\x80</li>\r\n";
    QByteArray bytes;
    while (bytes.size() < 3 * kSaveSliceBytes + 12345)
        bytes += line;
    EditDocument doc;
    doc.setLineBreakPolicy(LineBreakPolicy::KeepAsGiven);
    doc.setText(QString::fromUtf8(bytes));
    // Typed in the second slice, and at the start: the gap stays at the last of them.
    const int64_t middle = doc.text().size() / 2;
    doc.insertText(middle, QStringLiteral("ą\r\n"));
    doc.insertText(0, QStringLiteral("x"));
    const QString text = doc.text();
    const QString out = dir_.filePath(QStringLiteral("edited.html"));
    QString error;
    QVERIFY2(writeUtf8ToFile(doc, out, {}, std::nullopt, &error), qPrintable(error));
    QVERIFY(readAll(out) == text.toUtf8());
    QVERIFY2(doc.saveToFile(out, codepage::Utf8, false, LineBreak::Lf, &error), qPrintable(error));
    QVERIFY(readAll(out) == normaliseLineBreaks(text, LineBreak::Lf).toUtf8());
    QCOMPARE(doc.text(), text);
}

// A text whose breaks are all CR LF but one lone CR (or CR CR LF), at places a fast count of its CRs could
// miss (the first byte, either side of an eight-byte word, of a run of 255 words, the last bytes), among
// bytes one bit from a CR: saved with CR LF, the lone CR becomes a break of its own, as a conversion of the
// whole text makes it. In UTF-8 and through the code-page path.
void FilesTest::loneCrInCrLfTextConverted_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("odd");
    QTest::addColumn<int>("codePage");
    for (const int at : {0, 7, 8, 9, 2039, 2040, 2041, 4088, 5000, -2, -1})
        for (const QByteArray &odd : {QByteArray("\r"), QByteArray("\r\r\n")})
            for (const int cp : {int(codepage::Utf8), int(codepage::Utf16LE)})
                QTest::addRow("%s at %d, code page %d", odd == "\r" ? "CR" : "CR CR LF", at, cp) << at << odd << cp;
}

void FilesTest::loneCrInCrLfTextConverted()
{
    QFETCH(int, at);
    QFETCH(QByteArray, odd);
    QFETCH(int, codePage);
    // \x0C, \x0E, \x8D and \x4D differ from a CR in one bit; "э" is D1 8D.
    const QByteArray line = "<p>\x0C\x0E M \xD1\x8D\xD1\x8D \x0F\x09</p>\r\n";
    QByteArray bytes;
    while (bytes.size() < 6000)
        bytes += line;
    // -1: after the last break; -2: inside the last line.
    bytes.insert(at >= 0 ? at : at == -1 ? bytes.size() : bytes.size() - 3, odd + "x");
    EditDocument doc;
    doc.setLineBreakPolicy(LineBreakPolicy::KeepAsGiven);
    doc.setText(QString::fromUtf8(bytes));
    const QString out = dir_.filePath(QStringLiteral("lone-cr.html"));
    QString error;
    QVERIFY2(writeTextToFile(doc, out, codePage, {}, LineBreak::CrLf, &error), qPrintable(error));
    const QString whole = normaliseLineBreaks(doc.text(), LineBreak::CrLf);
    const QByteArray expected =
        codePage == codepage::Utf8 ? whole.toUtf8()
                                   : QByteArray(reinterpret_cast<const char *>(whole.utf16()), whole.size() * 2);
    QVERIFY(readAll(out) == expected);
    QVERIFY(!readAll(out).contains(codePage == codepage::Utf8 ? QByteArray("\rx") : QByteArray("\r\0x", 3)));
}

// Slices of a few bytes, so that borders fall inside characters of every length, inside CR LF, and inside
// the runs of pages that keep state between characters: the file holds what encoding the whole text at
// once gives, with each line break setting.
void FilesTest::codePageTextWrittenInSlices_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    const QString polish = QStringLiteral("Zażółć\r\ngęślą\rjaźń\n\r\n");
    QTest::addRow("windows-1250") << 1250 << polish;
    QTest::addRow("iso-8859-2") << 28592 << polish;
    QTest::addRow("shift-jis") << 932 << QStringLiteral("日本語のテキスト\r\nabc\r\n漢字かな\r\n");
    QTest::addRow("gb18030") << 54936 << QStringLiteral("中文\U0001F600字\r\n\r\nx汉\r\n");
    QTest::addRow("iso-2022-jp") << 50220 << QStringLiteral("ab日本\r\nc語d\r\nカナ\r\n");
    QTest::addRow("iso-2022-kr") << 50225 << QStringLiteral("a 한국어\r\n문장 b\r\n\r\n");
    QTest::addRow("euc-tw") << 51950 << QStringLiteral("繁體\r\n中文 x\r\n");
    QTest::addRow("utf-7") << 65000 << QStringLiteral("a+b żółw\r\n日本\U0001F600\r\nend");
    QTest::addRow("utf-16 le") << 1200 << QStringLiteral("aż\U0001F600\r\n日\r\n");
    QTest::addRow("utf-16 be") << 1201 << QStringLiteral("aż\U0001F600\r\n日\r\n");
    QTest::addRow("windows-1250") << 1250 << QStringLiteral("Zażółć gęślą\r\njaźń\r\n");
    // Slices whose breaks are all the ones written, and slices that mix them.
    QTest::addRow("utf-8 crlf") << 65001 << QStringLiteral("ż line\r\n\r\nnext\r\n");
    QTest::addRow("utf-8 mixed") << 65001 << QStringLiteral("ż\r\nb\rc\nd\r\n\n\r");
    QTest::addRow("utf-32 be") << 12001 << QStringLiteral("aż\U0001F600\r\n日\r\n");
    // A U+FEFF is a character of the text wherever it stands, at the text's start and a slice's too.
    QTest::addRow("utf-16 le, U+FEFF") << 1200 << QStringLiteral("\uFEFFaż\r\n\uFEFF日\r\n");
    QTest::addRow("utf-32 le, U+FEFF") << 12000 << QStringLiteral("\uFEFF日本\r\n\uFEFFabc\r\n");
}

void FilesTest::codePageTextWrittenInSlices()
{
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QString body;
    while (body.size() < 400)
        body += text;
    EditDocument doc;
    doc.setLineBreakPolicy(LineBreakPolicy::KeepAsGiven);
    doc.setText(body);
    doc.insertText(body.size() / 3, QStringLiteral("\r\n"));
    const QString held = doc.text();
    const QString out = dir_.filePath(QStringLiteral("cp-sliced.txt"));
    const std::string_view mark = byteOrderMark(codePage);
    for (const qsizetype slice : {qsizetype(8), qsizetype(13), qsizetype(64), kSaveSliceBytes})
        for (const std::optional<LineBreak> lb :
             {std::optional<LineBreak>(), std::optional(LineBreak::CrLf), std::optional(LineBreak::Lf),
              std::optional(LineBreak::Cr)}) {
            QByteArray whole;
            QString why;
            QVERIFY2(encodeText(lb ? normaliseLineBreaks(held, *lb) : held, codePage, !mark.empty(), whole, &why),
                     qPrintable(why));
            QString error;
            QVERIFY2(writeTextToFile(doc, out, codePage, QByteArrayView(mark.data(), qsizetype(mark.size())), lb,
                                     &error, slice),
                     qPrintable(error));
            QVERIFY2(readAll(out) == whole, qPrintable(QStringLiteral("slice %1").arg(slice)));
        }
}

// The question asked before a save, read a slice at a time: the same answer as converting the whole text.
void FilesTest::fitsCodePageAsTheWholeTextDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("codePage");
    const QString ascii = QStringLiteral("<p class=\"x\">plain &amp; text</p>\r\n").repeated(40000);  // over a slice
    QTest::addRow("ascii in 1250") << ascii << 1250;
    QTest::addRow("polish in 1250") << ascii + QStringLiteral("Zażółć gęślą jaźń") << 1250;
    QTest::addRow("cjk at the end in 1250") << ascii + QStringLiteral("ż 日") << 1250;
    QTest::addRow("cjk in the first slice in 1252") << QStringLiteral("é 本 ") + ascii << 1252;
    QTest::addRow("cyrillic in 1251") << QStringLiteral("Привет, мир") << 1251;
    QTest::addRow("cyrillic in latin-1") << QStringLiteral("a Привет") << 28591;
    QTest::addRow("emoji in shift-jis") << QStringLiteral("日本 \U0001F600") << 932;
    QTest::addRow("japanese in shift-jis") << QStringLiteral("日本語 kana カナ") << 932;
    QTest::addRow("anything in utf-16") << QStringLiteral("日本 \U0001F600 ż") << 1200;
    QTest::addRow("anything in utf-8") << QStringLiteral("日本 \U0001F600 ż") << 65001;
    QTest::addRow("ebcdic") << QStringLiteral("EBCDIC text é") << 37;
}

void FilesTest::fitsCodePageAsTheWholeTextDoes()
{
    QFETCH(QString, text);
    QFETCH(int, codePage);
    EditDocument doc;
    doc.setText(text);
    QByteArray whole;
    QString why;
    QCOMPARE(textFitsCodePage(doc, codePage), encodeText(doc.text(), codePage, false, whole, &why));
}

// A save of a text of several slices tells how far it got after each slice but the last, the file ends
// the same as without anyone told, and the scope ends the telling.
void FilesTest::saveTellsItsProgress()
{
    EditDocument doc;
    doc.setText(QStringLiteral("<p>żółw 日本</p>\r\n").repeated(200000));
    const QString plain = dir_.filePath(QStringLiteral("plain.html")), told = dir_.filePath(QStringLiteral("told.html"));
    QVERIFY(doc.saveToFile(plain, 65001, false, LineBreak::CrLf));
    std::vector<std::pair<qint64, qint64>> calls;
    {
        SaveProgressScope scope([&](qint64 done, qint64 total) { calls.emplace_back(done, total); });
        QVERIFY(doc.saveToFile(told, 65001, false, LineBreak::CrLf));
    }
    QCOMPARE(readAll(told), readAll(plain));
    const qint64 length = doc.utf8Text().size();
    QVERIFY(calls.size() >= 2);
    for (size_t i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].second, length);
        QVERIFY(calls[i].first > (i ? calls[i - 1].first : 0));
        QVERIFY(calls[i].first < length);
    }
    const size_t before = calls.size();
    QVERIFY(doc.saveToFile(told, 1200, true, LineBreak::CrLf));
    QCOMPARE(calls.size(), before);
}

QTEST_MAIN(FilesTest)
#include "test_files.moc"

