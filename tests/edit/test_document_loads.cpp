// Text handed to an edit document as a load, or loaded when first shown and there for every question, and
// the emptiness question that reads the text where it lies.
#include "test_document.h"

// UTF-8 bytes handed over as they are load like setText: line breaks as the policy holds them, no undo
// history, unmodified, marks gone.
void DocumentTest::utf8TextIsTakenAsALoad()
{
    const QByteArray bytes = "<p>za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p>\r\nx\ny\r\xf0\x9f\x98\x80";
    const QString text = QString::fromUtf8(bytes);
    struct Row {
        const char *name;
        LineBreakPolicy policy;
        QString expected;
    };
    const Row rows[] = {
        {"kept as given", LineBreakPolicy::KeepAsGiven, text},
        {"held as CR LF", LineBreakPolicy::HoldCrLf, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(QStringLiteral("\n"), QStringLiteral("\r\n"))},
    };
    for (const Row &r : rows) {
        EditDocument doc;
        doc.setLineBreakPolicy(r.policy);
        EditView view;
        view.setEditDocument(&doc);
        doc.setText(QStringLiteral("old"));
        view.setCaretOffset(3);
        view.insertAtCaret(QStringLiteral("!"));
        QVERIFY(doc.setMark(1, 2));
        doc.setUtf8Text(bytes);
        QCOMPARE(doc.text(), r.expected);
        QVERIFY2(!doc.isModified(), r.name);
        QVERIFY2(!view.isUndoAvailable(), r.name);
        QVERIFY2(doc.markOffset(1) < 0, r.name);
    }
}

// A file loaded to be handed to the editor when shown is read and checked at once, stays unmodified,
// and whatever first asks for its text (a view, a question of the text, an edit, a save) finds all of it.
void DocumentTest::textLoadedWhenShownIsThereForEveryQuestion()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += "<p>line " + QByteArray::number(i) + " za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p>\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString whole = QString::fromUtf8(bytes).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QString saved = dir.filePath(QStringLiteral("saved.html"));
    QString rowpath;                       // each row's own copy of the file
    std::shared_ptr<EditDocument> keep;    // a second document a row keeps until its question
    struct Row {
        const char *name;
        std::function<void(EditDocument &)> before;  // done while the text waits
        std::function<void(EditDocument &)> ask;     // the first question; checks what it finds
        bool modified;
    };
    const Row rows[] = {
        {"text", nullptr, [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        {"lines", nullptr,
         [](EditDocument &d) {
             QCOMPARE(d.lineCount(), 301);
             QCOMPARE(d.lineText(299), QString::fromUtf8("<p>line 299 za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p>"));
             QVERIFY(!d.isEmpty());
         },
         false},
        {"a view shows it", nullptr,
         [&](EditDocument &d) {
             EditView view;
             view.setEditDocument(&d);
             QCOMPARE(scintillaOf(view)->text(), whole);
             QVERIFY(!view.isUndoAvailable());
         },
         false},
        {"an edit at its end", nullptr,
         [&](EditDocument &d) {
             d.insertText(whole.size(), QStringLiteral("end"));
             QCOMPARE(d.text(), whole + QStringLiteral("end"));
         },
         true},
        {"a save", nullptr,
         [&](EditDocument &d) {
             QString why;
             QVERIFY2(d.saveToFile(saved, 65001, false, LineBreak::Lf, &why), qPrintable(why));
             QFile f(saved);
             QVERIFY(f.open(QIODevice::ReadOnly));
             QCOMPARE(f.readAll(), bytes);
         },
         false},
        {"marked modified first", [](EditDocument &d) { d.setModified(true); },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, true},
        {"separators set first", [](EditDocument &d) { d.setWordSeparators(QStringLiteral("<>")); },
         [](EditDocument &d) {
             QByteArray chars(256, '\0');
             d.sci()->SendScintilla(SB::SCI_GETWORDCHARS, 0ul, chars.data());
             QVERIFY(!QByteArray(chars.constData()).contains('<'));
             QVERIFY(QByteArray(chars.constData()).contains('p'));
         },
         false},
        {"loaded again at once", [&](EditDocument &d) { QVERIFY(d.loadFromFile(path, 0)); },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        // What the load checked is what goes in, wherever the name points by then.
        {"its file renamed", [&](EditDocument &) { QVERIFY(QFile::rename(rowpath, rowpath + QStringLiteral(".moved"))); },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        {"its file removed", [&](EditDocument &) { QVERIFY(QFile::remove(rowpath)); },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        {"its name given to another file",
         [&](EditDocument &) {
             const QString other = rowpath + QStringLiteral(".new");
             QFile f(other);
             QVERIFY(f.open(QIODevice::WriteOnly));
             f.write("<p>another file</p>\n");
             f.close();
             QVERIFY(QFile::remove(rowpath));
             QVERIFY(QFile::rename(other, rowpath));
         },
         [&](EditDocument &d) { QCOMPARE(d.text(), whole); }, false},
        {"another document loaded the same way meanwhile",
         [&](EditDocument &) {
             const QString other = rowpath + QStringLiteral(".other");
             QFile f(other);
             QVERIFY(f.open(QIODevice::WriteOnly));
             f.write("<p>other</p>\n<p>text</p>\n");
             f.close();
             auto second = std::make_shared<EditDocument>();
             QVERIFY(second->loadFromFile(other, 0, nullptr, EditDocument::HandOver::WhenShown));
             keep = second;
         },
         [&](EditDocument &d) {
             QCOMPARE(d.text(), whole);
             QCOMPARE(keep->text(), QStringLiteral("<p>other</p>\r\n<p>text</p>\r\n"));
         },
         false},
    };
    int n = 0;
    for (const Row &r : rows) {
        rowpath = dir.filePath(QStringLiteral("row%1.html").arg(n++));
        QVERIFY(QFile::copy(path, rowpath));
        keep.reset();
        EditDocument doc;
        doc.setText(QStringLiteral("old"));
        QVERIFY2(doc.loadFromFile(rowpath, 0, nullptr, EditDocument::HandOver::WhenShown), r.name);
        QVERIFY2(doc.isTextPending(), r.name);
        QVERIFY2(!doc.isModified(), r.name);
        QCOMPARE(doc.codePage(), 65001);
        QCOMPARE(doc.byteLength(), intptr_t(bytes.size() + 300));
        if (r.before)
            r.before(doc);
        r.ask(doc);
        QVERIFY2(!doc.isTextPending(), r.name);
        QCOMPARE(doc.isModified(), r.modified);
    }

    // A document that a view shows takes its text at once.
    EditDocument shown;
    EditView view;
    view.setEditDocument(&shown);
    QVERIFY(shown.loadFromFile(path, 0, nullptr, EditDocument::HandOver::WhenShown));
    QVERIFY(!shown.isTextPending());
    QCOMPARE(scintillaOf(view)->text(), whole);
    // Handing over in idle time.
    EditDocument idle;
    QVERIFY(idle.loadFromFile(path, 0, nullptr, EditDocument::HandOver::WhenShown));
    idle.handOverText();
    QVERIFY(!idle.isTextPending());
    QCOMPARE(idle.lineCount(), 301);
}

// What the load of a text put off finds (code page, signature, line break, length) is known before the
// text goes in, for files in other encodings too, and the text that goes in is the file's; a file written
// over in place meanwhile gives its new text, and what is said of it follows. Beyond the files that can
// be kept open for it, each text waits in memory, as whole.
void DocumentTest::textLoadedWhenShownKeepsWhatTheLoadFound()
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    struct Row {
        const char *name;
        QByteArray bytes;
        int given;  // code page asked for, 0 to detect
        int codePage;
        bool signature;
        LineBreak lineBreak;
        QString text;
    };
    const Row rows[] = {
        {"windows-1250, LF", "<p>\xbf\xf3\xb3\xe6</p>\n<p>b</p>\n", 1250, 1250, false, LineBreak::Lf,
         QString::fromUtf8("<p>\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87</p>\r\n<p>b</p>\r\n")},
        {"UTF-8 with a signature, CR LF", "\xef\xbb\xbf<p>\xc3\xa9</p>\r\n", 0, 65001, true, LineBreak::CrLf,
         QString::fromUtf8("<p>\xc3\xa9</p>\r\n")},
        {"UTF-16LE with a signature, CR", QByteArray("\xff\xfe<\0p\0>\0\r\0x\0", 12), 0, 1200, true, LineBreak::Cr,
         QStringLiteral("<p>\r\nx")},
    };
    for (const Row &r : rows) {
        const QString path = write(QString::fromLatin1(r.name).replace(u' ', u'_'), r.bytes);
        EditDocument doc;
        QVERIFY2(doc.loadFromFile(path, r.given, nullptr, EditDocument::HandOver::WhenShown), r.name);
        QVERIFY2(doc.isTextPending(), r.name);
        QCOMPARE(doc.codePage(), r.codePage);
        QCOMPARE(doc.hasSignature(), r.signature);
        QVERIFY2(doc.fileLineBreak() == r.lineBreak, r.name);
        QCOMPARE(doc.byteLength(), intptr_t(r.text.toUtf8().size()));
        QCOMPARE(doc.text(), r.text);
        QVERIFY2(!doc.isModified(), r.name);
    }

    // Written over in place (same file, other bytes) before it was shown.
    const QString path = write(QStringLiteral("inplace.html"), "<p>a</p>\n");
    EditDocument doc;
    QVERIFY(doc.loadFromFile(path, 0, nullptr, EditDocument::HandOver::WhenShown));
    QVERIFY(doc.fileLineBreak() == LineBreak::Lf);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write("<p>longer text</p>\r\n<p>b</p>\r\n");
    }
    QCOMPARE(doc.text(), QStringLiteral("<p>longer text</p>\r\n<p>b</p>\r\n"));
    QVERIFY(doc.fileLineBreak() == LineBreak::CrLf);
    QVERIFY(!doc.isModified());

    // Many documents at once, each with its own text.
    std::vector<std::unique_ptr<EditDocument>> many;
    for (int i = 0; i < 100; ++i) {
        many.push_back(std::make_unique<EditDocument>());
        QVERIFY(many.back()->loadFromFile(write(QStringLiteral("m%1.html").arg(i), "<p>" + QByteArray::number(i) + "</p>\n"), 0,
                                          nullptr, EditDocument::HandOver::WhenShown));
    }
    for (int i = 0; i < 100; ++i) {
        QVERIFY(many[size_t(i)]->isTextPending());
        QCOMPARE(many[size_t(i)]->text(), QStringLiteral("<p>%1</p>\r\n").arg(i));
    }
}

// Whether a document holds nothing but line breaks is asked after each key (the commands' state): the
// answer reads the text where it lies, as asking for it in one piece moves the editor's gap (everything
// after the last edit) to the end, megabytes a key when typing near the top of a big page.
void DocumentTest::emptinessIsReadWithoutMovingTheText()
{
    const QString manyBreaks = QStringLiteral("\n").repeated(200000);
    const struct {
        const char *name;
        QString text;
        bool empty;
    } rows[] = {
        {"nothing", QString(), true},
        {"one break", QStringLiteral("\n"), true},
        {"CR LF breaks", QStringLiteral("\r\n\r\n\r"), true},
        {"a letter after breaks", QStringLiteral("\n\r\nx"), false},
        {"a space", QStringLiteral(" "), false},
        {"a letter past many slices of breaks", manyBreaks + QStringLiteral("x\n"), false},
        {"only many breaks", manyBreaks, true},
    };
    for (const auto &row : rows) {
        EditDocument doc;
        doc.setText(row.text);
        QVERIFY2(doc.isEmpty() == row.empty, row.name);
    }

    EditDocument doc;
    doc.setText(QStringLiteral("<p>some text of a page</p>\n").repeated(40000));
    EditView view;
    view.setEditDocument(&doc);
    QsciScintilla *sci = scintillaOf(view);
    doc.insertText(3, QStringLiteral("typed"));
    const long gap = sci->SendScintilla(SB::SCI_GETGAPPOSITION);
    QVERIFY(gap < 1000);
    QVERIFY(!doc.isEmpty());
    QCOMPARE(sci->SendScintilla(SB::SCI_GETGAPPOSITION), gap);
}
