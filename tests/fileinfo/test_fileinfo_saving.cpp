// Documents loaded and saved: code pages, signatures and line breaks, saves that must never cut the user's
// file, failed loads, change checks on disk and reloads from the file and from the web.
#include "test_fileinfo.h"

// --- saving and loading ---------------------------------------------------------------------------------

void FileInfoTest::saveRoundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("codepage");
    QTest::addColumn<bool>("signature");
    QTest::addColumn<QString>("text");

    // Shared by the rows for the Unicode code pages 65001, 1200, 1201 and 12000; the single-byte
    // pages 1250, 1251 and 1252 each get a shorter text that fits them.
    const QString unicode = QStringLiteral("Za\u017c\u00f3\u0142\u0107 \u20ac \u041f\u0440\u0438");
    struct Encoding {
        int codepage;
        bool signature;
        QString text;
    };
    // Ten encodings. Code page 12000 appears only with a signature. Crossed with the five formats
    // below, this gives 50 rows.
    const Encoding encodings[] = {
        {65001, false, unicode}, {65001, true, unicode}, {1200, false, unicode}, {1200, true, unicode},
        {1201, false, unicode},  {1201, true, unicode},  {12000, true, unicode}, {1250, false, QStringLiteral("Za\u017c\u00f3\u0142\u0107")},
        {1251, false, QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442")},
        {1252, false, QStringLiteral("Caf\u00e9 \u20ac")},
    };
    // Row names read like "format 2, cp 1200 with signature", so a failing row shows its format,
    // code page and signature at once.
    for (int format : {0, 1, 2, 3, 4})
        for (const Encoding& e : encodings)
            QTest::addRow("format %d, cp %d%s", format, e.codepage, e.signature ? " with signature" : "")
                << format << e.codepage << e.signature << e.text;
}

void FileInfoTest::saveRoundTrip()
{
    QFETCH(int, format);
    QFETCH(int, codepage);
    QFETCH(bool, signature);
    QFETCH(QString, text);

    // The format setting is read by Save. This document has no loaded file to copy line breaks
    // from, so the setting decides the breaks written.
    theprogram->prgconfig->savefileformat = format;
    const QString path = dir_->filePath(QStringLiteral("out.html"));
    fileinfoclass doc(nullptr);
    // The text mixes a bare LF and a CR LF on purpose: every break must come out in the one style
    // the format picks.
    doc.editdocument->setText(QStringLiteral("first\n") + text + QStringLiteral("\r\nlast"));
    // An edit after setText makes the document count as modified, which is checked before the
    // save.
    doc.editdocument->insertText(0, QStringLiteral("<"));
    QVERIFY(doc.editdocument->isModified());
    // These fields are set by hand the way a load would set them. loadcodepage and loadbom choose
    // the encoding and the signature that Save writes.
    doc.filename = StrStoreW(path);
    doc.hasfilename = 1;
    doc.loadcodepage = codepage;
    doc.loadbom = signature;
    doc.stateflags = docstate::NothingToReload;
    // A successful Save returns 0. It adopts the load code page, clears NothingToReload, and
    // records the disk time and size so later change checks have something to compare.
    QCOMPARE(doc.Save(), 0);
    QVERIFY(!doc.editdocument->isModified());
    QCOMPARE(doc.codepage, codepage);
    QCOMPARE(doc.stateflags & docstate::NothingToReload, 0u);
    QCOMPARE(doc.filetimevalid, uint8_t(1));
    QCOMPARE(doc.filesize, int64_t(QFileInfo(path).size()));

    // Format 2 gives LF, format 3 gives CR, and formats 0, 1 and 4 give CR LF. For example, format
    // 3 turns "<first\nX\r\nlast" into "<first\rX\rlast".
    const QString lb = format == 2 ? QStringLiteral("\n") : format == 3 ? QStringLiteral("\r") : QStringLiteral("\r\n");
    const QString expected = QStringLiteral("<first") + lb + text + lb + QStringLiteral("last");
    QByteArray bytes = readAll(path);
    // Pages without a signature give an empty mark, and then neither signature check runs.
    const QByteArray mark(platform::byteOrderMark(codepage).data(), int(platform::byteOrderMark(codepage).size()));
    // A required signature is stripped before decoding, so the comparison sees only the text.
    if (signature && !mark.isEmpty()) {
        QVERIFY2(bytes.startsWith(mark), "signature missing");
        bytes.remove(0, mark.size());
    } else if (!mark.isEmpty()) {
        QVERIFY2(!bytes.startsWith(mark), "unexpected signature");
    }
    QCOMPARE(platform::decodeToQString(codepage, bytes), expected);

    // And back: loading with that code page gives the same text.
    auto again = loaded(path, codepage);
    // Reloading with the saved page must find the same page. The editor text always has CR LF
    // breaks, whichever format wrote the file.
    QCOMPARE(again->codepage, codepage);
    QCOMPARE(again->editdocument->text(), QStringLiteral("<first\r\n") + text + QStringLiteral("\r\nlast"));
    // A document fresh from disk starts out unmodified.
    QVERIFY(!again->editdocument->isModified());
}

void FileInfoTest::signatureSurvivesLoadAndSave()
{
    const QString path = dir_->filePath(QStringLiteral("bom.html"));
    // The file begins with the UTF-8 signature and has a CR LF break. Loading must detect code
    // page 65001 and set both bom and loadbom.
    const QByteArray original = QByteArray("\xEF\xBB\xBF<p>gr\xC3\xBC\xC3\x9F</p>\r\n<p>2</p>", 25);
    QVERIFY(writeAll(path, original));
    auto doc = loaded(path);
    QCOMPARE(doc->codepage, 65001);
    QCOMPARE(doc->bom, uint8_t(1));
    QCOMPARE(doc->loadbom, uint8_t(1));
    doc->editdocument->insertText(0, QStringLiteral(" "));
    QCOMPARE(doc->Save(), 0);
    // The expected bytes are the signature, the inserted space, then the original after its three
    // signature bytes. The file's own CR LF break is kept.
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF ", 4) + original.mid(3));
}

// A file read from disk, edited in one place and saved, keeps its own line breaks whatever the setting
// says; the setting (LF unless changed) is for new documents.
void FileInfoTest::fileKeepsItsOwnLineBreaks_data()
{
    // Each row gives the file's bytes, the format setting and the bytes expected once a space is
    // inserted at the start and the file is saved.
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("saved");
    QTest::addRow("LF file, CR LF setting") << QByteArray("<p>1</p>\n<p>2</p>\n") << 1
                                            << QByteArray(" <p>1</p>\n<p>2</p>\n");
    QTest::addRow("CR LF file, LF setting") << QByteArray("<p>1</p>\r\n<p>2</p>") << 2
                                            << QByteArray(" <p>1</p>\r\n<p>2</p>");
    QTest::addRow("CR file, CR LF setting") << QByteArray("a\rb\r") << 1 << QByteArray(" a\rb\r");
    // The lengths are passed explicitly because the UTF-16 bytes contain NULs. The saved file is
    // two bytes longer, one UTF-16 unit for the space.
    QTest::addRow("UTF-16 LF file") << QByteArray("\xFF\xFE" "a\0\n\0b\0", 8) << 1
                                    << QByteArray("\xFF\xFE" " \0a\0\n\0b\0", 10);
    // With no break in the file, format 3 would decide the style. The text has no break to write,
    // so only the space shows.
    QTest::addRow("no line break: the setting") << QByteArray("one line") << 3 << QByteArray(" one line");
}

void FileInfoTest::fileKeepsItsOwnLineBreaks()
{
    QFETCH(QByteArray, original);
    QFETCH(int, format);
    QFETCH(QByteArray, saved);
    const QString path = dir_->filePath(QStringLiteral("breaks.html"));
    QVERIFY(writeAll(path, original));
    // The setting is changed before the load, so the file's own style has to win at save time.
    theprogram->prgconfig->savefileformat = format;
    auto doc = loaded(path);
    // One inserted space makes the document modified, so Save really writes the file.
    doc->editdocument->insertText(0, QStringLiteral(" "));
    QCOMPARE(doc->Save(), 0);
    QCOMPARE(readAll(path), saved);
}

// A file in any code page of the table, opened and saved again unchanged, is the same file byte for byte.
void FileInfoTest::everyCodePageSavesBackByteForByte_data()
{
    QTest::addColumn<int>("codepage");
    QTest::addColumn<bool>("signature");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Each page gets the letters of this list that it can hold, so every row carries some of its own.
    const QString letters = QStringLiteral(
        "\u00e9\u00fc\u00df\u00e7\u00f1\u017c\u0142\u0107\u010d\u0151\u0416\u0436\u03a9\u03b1\u05d0\u0634"
        "\u0e01\u0111\u20ac\u65e5\u672c\u4e2d\u6587\ud55c\uae00\u3042\u30ab");
    // Every entry of the code-page table gets rows, with no page left out.
    for (const platform::CodePageInfo& page : platform::codePageTable()) {
        QString own;
        // Each letter is tested on its own as one UTF-16 unit. Letters the page cannot encode are
        // dropped, so a page may end up with none at all.
        for (QChar c : letters)
            if (platform::canEncode(page.codePage, reinterpret_cast<const char16_t*>(&c), 1))
                own += c;
        // CR LF breaks and an empty line match what loading produces, so the loaded text can be
        // compared exactly.
        const QString text = QStringLiteral("<p class=\"a\">Hello ") + own + QStringLiteral("</p>\r\n\r\nend\r\n");
        const std::string_view mark = platform::byteOrderMark(page.codePage);
        for (bool signature : {false, true}) {
            // A signature row exists only for pages that have a mark.
            if (signature && mark.empty())
                continue;
            // The expected file is the optional mark followed by the page's encoding of the text.
            QByteArray bytes = signature ? QByteArray(mark.data(), int(mark.size())) : QByteArray();
            bytes += platform::encodeFromQString(page.codePage, text);
            QTest::addRow("%d %s%s", page.codePage, page.icuName, signature ? " with signature" : "")
                << page.codePage << signature << bytes << text;
        }
    }
}

void FileInfoTest::everyCodePageSavesBackByteForByte()
{
    QFETCH(int, codepage);
    QFETCH(bool, signature);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const QString path = dir_->filePath(QStringLiteral("page.html"));
    QVERIFY(writeAll(path, bytes));
    // Loading is forced to the row's page rather than left to detection.
    auto doc = loaded(path, codepage);
    QCOMPARE(doc->editdocument->text(), text);
    QCOMPARE(doc->codepage, codepage);
    // bom must be 1 exactly when the file started with the mark.
    QCOMPARE(doc->bom, uint8_t(signature));
    // Save runs without any edit, and the file afterwards must match the original bytes, signature
    // included.
    QCOMPARE(doc->Save(), 0);
    QCOMPARE(readAll(path), bytes);
}

void FileInfoTest::saveFollowsLinkAndKeepsPermissions()
{
    const QString target = dir_->filePath(QStringLiteral("real.html"));
    const QString link = dir_->filePath(QStringLiteral("link.html"));
    QVERIFY(writeAll(target, "old"));
    // The mode is owner read/write plus group read. Save must keep it on the real file.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(target, link));

    auto doc = loaded(link);
    // Replacing all the text gives Save something new to write through the link.
    doc->editdocument->setText(QStringLiteral("new text"));
    QCOMPARE(doc->Save(), 0);
    // The link is still a link afterwards, so the save wrote into the target instead of putting a
    // new file in the link's place.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new text"));
    // ReadUser and WriteUser are expected too, because Qt reports the current user's access and
    // the test owns the file. The 0x7777 mask keeps only permission bits.
    QCOMPARE(QFileInfo(target).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    // Exactly the target and the link remain.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::System).size(), 2);  // no temporary file left
}

void FileInfoTest::saveIntoUnwritableFolderKeepsEverything()
{
    // A path whose "folder" is a regular file can never be written, even by root.
    const QString blocker = dir_->filePath(QStringLiteral("plainfile"));
    QVERIFY(writeAll(blocker, "keep me"));
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("unsaved work"));
    doc.editdocument->insertText(0, QStringLiteral("!"));
    // Because the "folder" in this path is a plain file, no write below it can succeed.
    doc.filename = StrStoreW(blocker + QStringLiteral("/page.html"));
    doc.hasfilename = 1;
    doc.stateflags = docstate::NothingToReload;
    // A failed save returns -1 and leaves an error text. The text stays modified and intact,
    // stateflags keep their value, no file time is recorded, and the blocking file is untouched.
    QCOMPARE(doc.Save(), -1);
    QVERIFY(!doc.lasterror.isEmpty());
    QVERIFY(doc.editdocument->isModified());
    QCOMPARE(doc.editdocument->text(), QStringLiteral("!unsaved work"));
    QCOMPARE(doc.stateflags, docstate::NothingToReload);
    QCOMPARE(doc.filetimevalid, uint8_t(0));
    QCOMPARE(readAll(blocker), QByteArray("keep me"));

    // A second failure lists both reasons? No: each save starts with an empty error text.
    QCOMPARE(doc.Save(), -1);
    // If errors from two saves were joined, the text would contain a ", " separator.
    QVERIFY(!doc.lasterror.toQString().contains(QStringLiteral(", ")));
}

void FileInfoTest::saveFailingPartWayLeavesOldFileWhole()
{
    const QString path = dir_->filePath(QStringLiteral("big.html"));
    // The old file is 4096 bytes. The new text of 200000 characters is far over the child's 64 KB
    // write limit.
    const QByteArray original(4096, 'o');
    QVERIFY(writeAll(path, original));
    auto doc = loaded(path);
    doc->editdocument->replaceText(QString(200000, QLatin1Char('n')));

    // The child may write at most 64 KB: the write stops part-way with EFBIG.
    const int code = testsupport::runInChild(
        [&] {
            // The exit code is 0 only if Save returned -1, set an error text and left the document
            // modified.
            const int result = doc->Save();
            const bool reported = !doc->lasterror.isEmpty() && doc->editdocument->isModified();
            return result == -1 && reported ? 0 : 1;
        },
        {65536, false});
    // The parent confirms that the old file is byte for byte as before and that no temporary file
    // is left in the folder.
    QCOMPARE(code, 0);
    QCOMPARE(readAll(path), original);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 1);
}

// The file itself may be written, but its folder takes no new file: the save cannot put its temporary file
// beside the old one, so it fails and the old file stays as it was. Run in a child process that cannot
// override permissions (root drops that capability first), so the folder's mode really holds.
void FileInfoTest::saveIntoReadOnlyFolderKeepsOldFile()
{
    const QString folder = dir_->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/page.html");
    QVERIFY(writeAll(path, "old text"));
    auto doc = loaded(path);
    doc->editdocument->replaceText(QStringLiteral("new text"));
    const QByteArray folderName = QFile::encodeName(folder), pathName = QFile::encodeName(path);
    // The folder is made read-only before the child starts. The file inside stays writable.
    QCOMPARE(chmod(folderName.constData(), 0555), 0);

    const int code = testsupport::runInChild(
        [&] {
            // Exit code 3 tells a broken setup apart from a failed expectation, which gives 1.
            if (access(pathName.constData(), W_OK) != 0 || access(folderName.constData(), W_OK) == 0)
                return 3;  // the file must be writable and its folder not, or the case shows nothing
            const int result = doc->Save();
            const bool reported = !doc->lasterror.isEmpty() && doc->editdocument->isModified();
            return result == -1 && reported ? 0 : 1;
        },
        {RLIM_INFINITY, true});
    // The mode is restored before any comparison, so a failing check cannot leave a folder the
    // test cleanup cannot empty.
    QCOMPARE(chmod(folderName.constData(), 0755), 0);
    QCOMPARE(code, 0);
    QCOMPARE(readAll(path), QByteArray("old text"));
    // Hidden is included so that a dot-named temporary file would also be counted.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void FileInfoTest::textTheCodePageCannotHoldRefusesSave()
{
    const QString path = dir_->filePath(QStringLiteral("latin.html"));
    // A single-byte file that loads as code page 1252.
    QVERIFY(writeAll(path, "caf\xE9"));
    auto doc = loaded(path, 1252);
    // The inserted letters lie outside 1252, so encoding the text must fail.
    doc->editdocument->insertText(4, QStringLiteral(" \u041f\u0440\u0438"));
    // The refusal changes nothing: an error text is set, the document stays modified and the file
    // keeps its bytes.
    QCOMPARE(doc->Save(), -1);
    QVERIFY(!doc->lasterror.isEmpty());
    QVERIFY(doc->editdocument->isModified());
    QCOMPARE(readAll(path), QByteArray("caf\xE9"));
    // The third argument here, 0, writes no signature. The saveCopy test shows 1 writing one.
    QCOMPARE(doc->SaveToFile(doc->filename, 65001, 0, 0), 0);  // a code page that holds it saves
    QCOMPARE(readAll(path), QByteArray("caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xB8"));
}

void FileInfoTest::saveCopyLeavesDocumentAlone()
{
    const QString path = dir_->filePath(QStringLiteral("doc.html"));
    QVERIFY(writeAll(path, "one"));
    auto doc = loaded(path);
    doc->editdocument->insertText(3, QStringLiteral(" two"));
    // The file time is kept so the check can prove that saving a copy leaves it alone.
    const uint64_t time = doc->filetime;
    const QString copy = dir_->filePath(QStringLiteral("copy.txt"));
    QCOMPARE(doc->SaveToFile(StrStoreW(copy), 1200, 1, 2), 0);
    // 16 bytes: a 2-byte signature plus the 7 characters of "one two" at 2 bytes each.
    QCOMPARE(readAll(copy), QByteArray("\xFF\xFEo\0n\0e\0 \0t\0w\0o\0", 16));
    // The document is still modified and keeps its file name and time, and the original file is
    // still "one".
    QVERIFY(doc->editdocument->isModified());
    QCOMPARE(doc->filename.toQString(), path);
    QCOMPARE(doc->filetime, time);
    QCOMPARE(readAll(path), QByteArray("one"));
    // An empty target name is refused with -3. No box is expected for it.
    QCOMPARE(doc->SaveToFile(StrStoreW(), 1200, 1, 2), -3);

    // The scripted dialogs record each box and answer it with OK.
    platform::ScriptedDialogs seam;
    seam.answer(platform::IDOK);
    const QString bad = dir_->filePath(QStringLiteral("doc.html/copy.html"));
    // A path below an existing file cannot be written. Exactly one box reports the failure, naming
    // the quoted path.
    QCOMPARE(doc->SaveToFile(StrStoreW(bad), -1, 0, 2), -1);
    QCOMPARE(seam.seen().size(), size_t(1));
    const platform::DialogRequest& box = seam.seen().front();
    QCOMPARE(box.caption, QStringLiteral("Tagsmith: Save Failed"));
    QCOMPARE(box.instruction, QStringLiteral("Can't save."));
    QVERIFY2(box.text.startsWith(QStringLiteral("Error saving \"") + bad + "\"."), qPrintable(box.text));
    QVERIFY(doc->editdocument->isModified());
}

void FileInfoTest::failedLoadKeepsText()
{
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("keep"));
    // Flag 1 loads. A missing file gives -1 and an error text, and the old text stays.
    QCOMPARE(doc.LoadFromFile(StrStoreW(dir_->filePath(QStringLiteral("missing.html"))), 1), -1);
    QVERIFY(!doc.lasterror.isEmpty());
    QCOMPARE(doc.editdocument->text(), QStringLiteral("keep"));

    const QString path = dir_->filePath(QStringLiteral("a.html"));
    QVERIFY(writeAll(path, "abc"));
    // An unknown load code page also fails before the text is replaced.
    doc.loadcodepage = 99999;  // a code page nobody knows
    QCOMPARE(doc.LoadFromFile(StrStoreW(path), 1), -1);
    QCOMPARE(doc.editdocument->text(), QStringLiteral("keep"));
    // Without flag 1 the call returns 0 at once and clears the error text left by the failed load.
    QCOMPARE(doc.LoadFromFile(StrStoreW(path), 0), 0);  // without flag 1 nothing is loaded
    QVERIFY(doc.lasterror.isEmpty());
}

void FileInfoTest::reloadKeepsCaretOfActiveView()
{
    const QString path = dir_->filePath(QStringLiteral("r.html"));
    QByteArray body;
    // 200 lines of 7, 8 or 9 bytes: 10×7 + 90×8 + 100×9 = 1690 bytes, which is 1890 characters
    // once loaded with CR LF. Offset 1234 lies well inside.
    for (int i = 0; i < 200; ++i)
        body += "line " + QByteArray::number(i) + "\n";
    QVERIFY(writeAll(path, body));
    auto doc = loaded(path);
    platform::EditView view;
    view.resize(400, 200);
    view.setEditDocument(doc->editdocument.get());
    view.show();
    // Reload reads the caret and scroll position from the window's active view.
    window_->view = &view;
    view.setCaretOffset(1234);
    view.setFirstVisibleLine(120);
    QVERIFY(writeAll(path, body + "tail\n"));
    // 1 means the file was read again from disk. The web reload below returns 2.
    QCOMPARE(doc->Reload(), int8_t(1));
    QCOMPARE(view.caretOffset(), int64_t(1234));
    QCOMPARE(view.firstVisibleLine(), 120);
    // The appended line arrives with CR LF like the rest, and the reload leaves the document
    // unmodified.
    QVERIFY(doc->editdocument->text().endsWith(QStringLiteral("tail\r\n")));
    QVERIFY(!doc->editdocument->isModified());
}

// --- change checks --------------------------------------------------------------------------------------

void FileInfoTest::checkFileChanged_data()
{
    // Each row gives how the file is changed, the flags for CheckFileChanged, its expected return
    // (0 same, 1 changed, 2 gone) and whether the document is modified afterwards.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("modifiedAfter");

    QTest::addRow("unchanged") << "none" << 0 << 0 << false;
    QTest::addRow("touched") << "touch" << 0 << 1 << false;
    QTest::addRow("same time, other size") << "size" << 0 << 1 << false;
    // A sparse file 4 GB longer: the same low 32 bits of its size.
    QTest::addRow("same time, 4 GB longer") << "size+4G" << 0 << 1 << false;
    QTest::addRow("deleted") << "delete" << 0 << 2 << false;
    // With flag 1, a deleted file marks the document modified and drops its stored time.
    QTest::addRow("deleted, flag 1") << "delete" << 1 << 2 << true;
    // With no stored time there is nothing to compare, so even a deleted file reports 0.
    QTest::addRow("deleted, flag 1, nothing stored") << "delete-unstored" << 1 << 0 << false;
    QTest::addRow("no file") << "nofile" << 0 << 0 << false;
}

void FileInfoTest::checkFileChanged()
{
    QFETCH(QString, change);
    QFETCH(int, flags);
    QFETCH(int, expected);
    QFETCH(bool, modifiedAfter);

    const QString path = dir_->filePath(QStringLiteral("c.html"));
    QVERIFY(writeAll(path, "12345"));
    auto doc = loaded(path);
    QCOMPARE(doc->filetimevalid, uint8_t(1));
    const QFileInfo before(path);
    if (change == QLatin1String("touch")) {
        // The modification time moves ten seconds forward while the size stays the same.
        utimbuf times{before.lastModified().toSecsSinceEpoch() + 10, before.lastModified().toSecsSinceEpoch() + 10};
        QCOMPARE(utime(QFile::encodeName(path).constData(), &times), 0);
    } else if (change == QLatin1String("size")) {
        // The new content is one byte longer, and the old time is then set back, so only the size
        // reveals the change.
        const QDateTime stamp = before.lastModified();
        QVERIFY(writeAll(path, "123456"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("size+4G")) {
        const QDateTime stamp = before.lastModified();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // resize extends the file sparsely by 2^32 bytes. File systems that refuse make the row
        // skip rather than fail.
        if (!f.resize(before.size() + (qint64(1) << 32)))
            QSKIP("the temporary folder's file system takes no sparse file over 4 GB");
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    } else if (change.startsWith(QLatin1String("delete"))) {
        if (change == QLatin1String("delete-unstored"))
            doc->filetimevalid = 0;
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("nofile")) {
        // A document without a file name has nothing to check.
        doc->hasfilename = 0;
        doc->filename = StrStoreW();
    }
    QCOMPARE(doc->CheckFileChanged(flags), expected);
    QCOMPARE(doc->editdocument->isModified(), modifiedAfter);
    if (modifiedAfter) {
        QCOMPARE(doc->filetimevalid, uint8_t(0));
        // Once its stored time is dropped, the document reports 0 for a deleted file.
        QCOMPARE(doc->CheckFileChanged(1), 0);  // nothing stored any more
    }
}

// --- reload from the web --------------------------------------------------------------------------------

void FileInfoTest::reloadFromWeb()
{
    fileinfoclass doc(nullptr);
    auto record = web(QStringLiteral("http://127.0.0.1/page.html"));
    record->charset = StrStoreW(u"windows-1250");
    // SetWebData takes the record and leaves the caller's pointer empty. The charset windows-1250
    // becomes load code page 1250.
    doc.SetWebData(record, 0);
    QVERIFY(!record);
    QCOMPARE(doc.loadcodepage, 1250);
    doc.editdocument->setText(QStringLiteral("stale"));
    QString bodyfile;
    int requestflags = 0;
    // The fetch hook plays the transfer. It writes the body into the local file the request names
    // and reports success with 0.
    window_->fetch = [&](fileinfoextraclass& r) {
        bodyfile = r.localfile.toQString();
        requestflags = r.requestflags;
        writeAll(bodyfile, "<p>\xB9\xE6</p>");  // "ąć" in windows-1250
        return 0;
    };
    // 2 means the document was reloaded from the web. The body is decoded with code page 1250.
    QCOMPARE(doc.Reload(), int8_t(2));
    QCOMPARE(doc.editdocument->text(), QStringLiteral("<p>\u0105\u0107</p>"));
    QCOMPARE(doc.codepage, 1250);
    // The reload asks for a synchronous transfer, so the body is in place when the fetch returns.
    QVERIFY(requestflags & webrequest::Synchronous);
    QVERIFY(QFileInfo(bodyfile).fileName().startsWith(QStringLiteral("QuorinReloadFromWeb")));
    // The temporary body file is deleted after it is read.
    QVERIFY(!QFileInfo::exists(bodyfile));
    // Web content has no disk time to record.
    QCOMPARE(doc.filetimevalid, uint8_t(0));

    fileinfoclass nothing(nullptr);
    // A document with neither a file nor web data has nothing to reload and returns 0.
    QCOMPARE(nothing.Reload(), int8_t(0));
}

void FileInfoTest::reloadFromWebFailureKeepsResults()
{
    fileinfoclass doc(nullptr);
    auto record = web(QStringLiteral("http://127.0.0.1/gone.html"));
    doc.SetWebData(record, 2);
    doc.editdocument->setText(QStringLiteral("what we had"));
    // Any non-negative handle will do here. It only has to survive the failed reload.
    doc.resulthandle = 12345;  // a results handle the failed reload must not clear
    QString bodyfile;
    window_->fetch = [&](fileinfoextraclass& r) {
        bodyfile = r.localfile.toQString();
        writeAll(bodyfile, "partial");
        // A failed transfer leaves a partial body behind. Reload must neither load it nor keep it
        // on disk.
        return -1;
    };
    // -2 reports the failed web reload. The results handle and the old text are kept.
    QCOMPARE(doc.Reload(), int8_t(-2));
    QCOMPARE(doc.resulthandle, 12345);
    QCOMPARE(doc.editdocument->text(), QStringLiteral("what we had"));
    QVERIFY(!bodyfile.isEmpty());
    QVERIFY(!QFileInfo::exists(bodyfile));
    // Set back to -1, the no-results value the other tests also restore before the document goes
    // away.
    doc.resulthandle = -1;

    window_->fetch = nullptr;  // no transfer available
    // With no fetch hook there is no transfer at all, and the reload again returns -2.
    QCOMPARE(doc.Reload(), int8_t(-2));
}
