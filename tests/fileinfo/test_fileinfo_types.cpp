// File-type detection, the chain of major-change copies, what the engine's side sets and answers (with the
// engine faked behind its function pointers), and schemes following the file type.
#include "test_fileinfo.h"

namespace {

// A results handle and job as the engine would answer them, behind the engine's function pointers.
struct FakeEngine {
    // Integers answered by id. Ids that are not here read as 0.
    std::map<int32_t, int32_t> integers;    // results integers by id
    std::vector<std::u16string> output;     // tool output lines
    // Returned for the line-count id whatever output holds, so a test can claim more lines than
    // exist.
    int32_t outputlines = 0;                // the line count the engine claims
    // Part indexes by name. Unknown names read as -1.
    std::map<std::u16string, int32_t> parts;
    // Read through operator[], so an index never set reads as 0.
    std::map<int32_t, int32_t> partitems;   // items of a named part by its index
    std::u16string basehref;
    // Each setter and free call is recorded as text, so a test can compare the exact order of
    // calls.
    QStringList calls;                      // what was set on jobs, and freed handles
};
// Set and cleared only by FakeEngineScope, and read by every fake function below.
FakeEngine* fake = nullptr;

int32_t fakeGetIntegerEZ(int32_t, int32_t id)
{
    // The line count comes from outputlines, not from the size of output.
    if (id == quorinid::kToolOutputLineCount)
        return fake->outputlines;
    const auto it = fake->integers.find(id);
    return it == fake->integers.end() ? 0 : it->second;
}
QuorinWideText fakeGetString2W(int32_t, int32_t id, int32_t index)
{
    // A null answer for other ids or for an index outside output. toolOutput uses this to make a
    // line go missing.
    if (id != quorinid::kToolOutputLine || index < 0 || size_t(index) >= fake->output.size())
        return nullptr;
    // The pointer is into the fake's own string and stays valid while that string lives.
    return fake->output[size_t(index)].c_str();
}
int32_t fakeGetInteger4EZW(int32_t, int32_t, QuorinWideText name)
{
    const auto it = fake->parts.find(name);
    return it == fake->parts.end() ? -1 : it->second;
}
int32_t fakeGetInteger2EZ(int32_t, int32_t id, int32_t index)
{
    // Only the item-count id is answered. The index picks a part, as set in partitems.
    return id == quorinid::kPartItemCount ? fake->partitems[index] : 0;
}
QuorinWideText fakeGetString4W(int32_t, int32_t, int32_t, int32_t)
{
    // The same base address for every query, whatever the arguments.
    return fake->basehref.c_str();
}
int32_t fakeSetInteger(int32_t job, int32_t id, int32_t value)
{
    // Recorded as "int job id=value". Every setter reports success with 1.
    fake->calls << QStringLiteral("int %1 %2=%3").arg(job).arg(id).arg(value);
    return 1;
}
int32_t fakeSetStringW(int32_t job, int32_t id, QuorinWideText text)
{
    fake->calls << QStringLiteral("text %1 %2=%3").arg(job).arg(id).arg(QString::fromUtf16(text));
    return 1;
}
int32_t fakeSetString8W(int32_t job, int32_t id, QuorinWideText name, QuorinWideText value)
{
    fake->calls << QStringLiteral("named %1 %2 %3=%4").arg(job).arg(id).arg(QString::fromUtf16(name), QString::fromUtf16(value));
    return 1;
}
int32_t fakeSetFlag(int32_t job, int32_t group, int32_t mask, int32_t value)
{
    // The mask is written in hex, as in "flag 5 2000 0x800000=0".
    fake->calls << QStringLiteral("flag %1 %2 0x%3=%4").arg(job).arg(group).arg(mask, 0, 16).arg(value);
    return 1;
}
int32_t fakeFreeHandle(int32_t handle, int32_t)
{
    fake->calls << QStringLiteral("free %1").arg(handle);
    return 1;
}

// Installs the fake for its lifetime; the pointers are null again afterwards, as without an engine.
struct FakeEngineScope {
    FakeEngine data;
    FakeEngineScope()
    {
        fake = &data;
        engine::QuorinGetIntegerEZ = fakeGetIntegerEZ;
        engine::QuorinGetString2W = fakeGetString2W;
        engine::QuorinGetInteger4EZW = fakeGetInteger4EZW;
        engine::QuorinGetInteger2EZ = fakeGetInteger2EZ;
        engine::QuorinGetString4W = fakeGetString4W;
        engine::QuorinSetInteger = fakeSetInteger;
        engine::QuorinSetStringW = fakeSetStringW;
        engine::QuorinSetString8W = fakeSetString8W;
        engine::QuorinSetFlag = fakeSetFlag;
        engine::QuorinFreeHandle = fakeFreeHandle;
    }
    ~FakeEngineScope()
    {
        engine::QuorinGetIntegerEZ = nullptr;
        engine::QuorinGetString2W = nullptr;
        engine::QuorinGetInteger4EZW = nullptr;
        engine::QuorinGetInteger2EZ = nullptr;
        engine::QuorinGetString4W = nullptr;
        engine::QuorinSetInteger = nullptr;
        engine::QuorinSetStringW = nullptr;
        engine::QuorinSetString8W = nullptr;
        engine::QuorinSetFlag = nullptr;
        engine::QuorinFreeHandle = nullptr;
        fake = nullptr;
    }
};

}  // namespace

// --- file types -----------------------------------------------------------------------------------------

void FileInfoTest::applyFileType_data()
{
    // forced of -1 means no forced type. stateflags and text matter only for documents without a
    // name.
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<int>("forced");
    QTest::addColumn<QString>("noextension");
    QTest::addColumn<int>("stateflags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // The ".HTM" extension matches in any letter case.
    QTest::addRow("html extension") << "/w/a.HTM" << "" << -1 << "" << 0 << "" << 1;
    QTest::addRow("css extension") << "/w/site.css" << "" << -1 << "" << 0 << "" << 11;
    QTest::addRow("php is html in the table") << "/w/a.php" << "" << -1 << "" << 0 << "" << 1;
    QTest::addRow("js") << "/w/a.Js" << "" << -1 << "" << 0 << "" << 13;
    // A dot only in the folder's name leaves the file without an extension. With an empty setting,
    // the type is 10.
    QTest::addRow("dot in folder only") << "/w.d/README" << "" << -1 << "" << 0 << "" << 10;
    QTest::addRow("unknown extension") << "/w/a.xyz" << "" << -1 << "" << 0 << "" << 7;
    // For files without an extension, the setting is the name of a type.
    QTest::addRow("no extension, setting") << "/w/README" << "" << -1 << "CSS" << 0 << "" << 11;
    // A forced type beats the no-extension setting but loses to a known extension, as the next row
    // shows.
    QTest::addRow("no extension, forced wins") << "/w/README" << "" << 13 << "CSS" << 0 << "" << 13;
    QTest::addRow("forced loses to a known extension") << "/w/a.css" << "" << 13 << "" << 0 << "" << 11;
    // MIME types from web data match in any letter case.
    QTest::addRow("web html") << "" << "text/HTML" << -1 << "" << 0 << "" << 1;
    QTest::addRow("web xhtml") << "" << "application/xhtml+xml" << -1 << "" << 0 << "" << 1;
    QTest::addRow("web css") << "" << "text/css" << -1 << "" << 0 << "" << 11;
    QTest::addRow("web other") << "" << "image/png" << -1 << "" << 0 << "" << 7;
    QTest::addRow("web other, forced") << "" << "text/plain" << 33 << "" << 0 << "" << 33;
    // Untitled documents get their type from the content: leading white space, a doctype, a
    // function or plain words.
    QTest::addRow("untitled css") << "" << "" << -1 << "" << 0 << "\n  body { color: red }" << 11;
    QTest::addRow("untitled html") << "" << "" << -1 << "" << 0 << "<!DOCTYPE html>\n<p>" << 1;
    QTest::addRow("untitled js") << "" << "" << -1 << "" << 0 << "function f() {}" << 13;
    QTest::addRow("untitled text") << "" << "" << -1 << "" << 0 << "just words" << 7;
    QTest::addRow("untitled forced") << "" << "" << 11 << "" << 0 << "<html>" << 11;
    // The flag keeps the type 33 that is set before the call, even over HTML content.
    QTest::addRow("untitled keeps type") << "" << "" << -1 << "" << int(docstate::KeepTypeWithoutFile)
                                         << "<html>" << 33;
}

void FileInfoTest::applyFileType()
{
    QFETCH(QString, filename);
    QFETCH(QString, mime);
    QFETCH(int, forced);
    QFETCH(QString, noextension);
    QFETCH(int, stateflags);
    QFETCH(QString, text);
    QFETCH(int, expected);

    // The no-extension setting is global and is read inside ApplyFileType.
    theprogram->prgconfig->noextensionfiletype = StrStoreW(noextension);
    fileinfoclass doc(nullptr);
    doc.filename = StrStoreW(filename);
    doc.hasfilename = filename.isEmpty() ? 0 : 1;
    // A web record is attached only for rows that have a MIME type.
    if (!mime.isEmpty())
        doc.webdata = web(QStringLiteral("http://x.example/p"), QString(), mime);
    doc.forcedfiletype = forced;
    doc.stateflags = uint32_t(stateflags);
    // The preset value shows whether ApplyFileType left the type alone.
    doc.filetype = 33;
    doc.editdocument->setText(text);
    QCOMPARE(doc.ApplyFileType(), 0);
    QCOMPARE(doc.filetype, expected);
    // GetFileType(0) gives the forced type where detection fell back to 7 and a type is forced.
    // Otherwise it gives the detected type.
    QCOMPARE(doc.GetFileType(0), expected == 7 && forced >= 0 ? forced : expected);
}

// --- major-change copies --------------------------------------------------------------------------------

void FileInfoTest::undoChainKeepsThree()
{
    PointerArrayManagerW list;
    // The list is prepared before any document joins it, so that deleting the list also deletes
    // the documents it holds.
    PrepareDocumentList(list);
    auto* first = new fileinfoclass(&list);
    list.addItem(first);
    first->editdocument->setText(QStringLiteral("v0"));
    fileinfoclass* current = first;
    for (int i = 1; i <= 4; ++i) {
        auto* next = new fileinfoclass(nullptr);
        // Flags 2 | 4 carry the state from the current version to the new one. The call returns 0
        // on success.
        QCOMPARE(next->TakeStateFrom(current, 2 | 4), 0);
        next->editdocument->setText(QStringLiteral("v%1").arg(i));
        // The description is stored on the older copy, so each copy in the chain carries the
        // change that replaced it.
        next->SetUndoCopy(current, StrStoreW(QStringLiteral("change %1").arg(i)).getString());
        // List membership moves to the newest version. The copy's filearray becomes null, so only
        // the newest is the list's.
        QCOMPARE(next->filearray, &list);
        QCOMPARE(current->filearray, nullptr);
        replaceInList(list, current, next);
        current = next;
    }
    QStringList chain;
    for (fileinfoclass* c = current->undocopy.get(); c; c = c->undocopy.get())
        chain << c->editdocument->text() + ":" + c->changedescription.toQString();
    // After four changes only three copies remain: v0 was dropped from the far end.
    QCOMPARE(chain, QStringList({"v3:change 4", "v2:change 3", "v1:change 2"}));
    list.clear(true);  // deletes the newest, and with it its copies
}

void FileInfoTest::undoAndRedoMoveDescriptions()
{
    PointerArrayManagerW list;
    PrepareDocumentList(list);
    auto* older = new fileinfoclass(&list);
    list.addItem(older);
    auto* newer = new fileinfoclass(nullptr);
    // Flag 2 alone, without 4.
    newer->TakeStateFrom(older, 2);
    // The description lands on the older version, and the newer one has none.
    newer->SetUndoCopy(older, u"Tidy");
    replaceInList(list, older, newer);
    QCOMPARE(older->changedescription.toQString(), QStringLiteral("Tidy"));
    QVERIFY(newer->changedescription.isEmpty());

    // Undo: the older version comes back and keeps the newer one as its redo copy.
    fileinfoclass* restored = newer->undocopy.get();
    // The newer version moves under restored as its redo copy, and its own undo link is emptied.
    // The list membership and the description move to restored and to newer as checked below.
    restored->SetRedoCopy(newer);
    QVERIFY(!newer->undocopy);
    QCOMPARE(restored->redocopy.get(), newer);
    QCOMPARE(restored->filearray, &list);
    QCOMPARE(newer->changedescription.toQString(), QStringLiteral("Tidy"));
    replaceInList(list, newer, restored);

    // Redo: the newer version comes back with the restored one as its undo copy again.
    restored->redocopy.release();
    // Releasing the redo link first stops the two versions from owning each other once newer holds
    // restored again. A null description keeps the "Tidy" restored already has.
    newer->SetUndoCopy(restored, nullptr);
    QCOMPARE(newer->undocopy.get(), restored);
    QVERIFY(!restored->redocopy);
    QCOMPARE(restored->changedescription.toQString(), QStringLiteral("Tidy"));
    replaceInList(list, restored, newer);
    list.clear(true);
}

void FileInfoTest::toolRunKeepsWebAddress()
{
    fileinfoclass older(nullptr);
    // The record has a start address, a different final address and a MIME type.
    auto record = web(QStringLiteral("http://127.0.0.1/dir/start.html"), QStringLiteral("http://127.0.0.1/x.html"),
                      QStringLiteral("text/html"));
    record->charset = StrStoreW(u"utf-8");
    older.SetWebData(record, 0);
    older.codepage = 65001;
    older.resulthandle = -1;
    auto newer = std::make_unique<fileinfoclass>(nullptr);
    // Flag 2 gives the new version its own web data, so both versions hold a record.
    QCOMPARE(newer->TakeStateFrom(&older, 2), 0);
    QVERIFY(newer->webdata);
    // 0x110 gives the last part of the start address, and 0x2a the full final address.
    QCOMPARE(newer->DocumentName(0x110), QStringLiteral("start.html"));
    QCOMPARE(newer->DocumentName(0x2a), QStringLiteral("http://127.0.0.1/x.html"));
    QCOMPARE(newer->webdata->charset.toQString(), QStringLiteral("utf-8"));
    QVERIFY(newer->HasFileOrUrl());
    QCOMPARE(newer->codepage, 65001);
    QVERIFY(older.webdata);  // the undo copy keeps its own
    // With no source to take state from, the call is refused with -2.
    QCOMPARE(newer->TakeStateFrom(nullptr, 0), -2);
}

void FileInfoTest::badIntegerCodeIsRefused()
{
    fileinfoclass doc(nullptr);
    // Without results a bad code returns -1 and shows no box.
    QCOMPARE(doc.GetInteger(3), -1);  // no results: no box
    // Bit 0x20 of flags2v45 makes code 0x8000 answer 7. Without it the answer is 0, even with no
    // results.
    theprogram->interfaceinfo->flags2v45 |= 0x20;
    QCOMPARE(doc.GetInteger(0x8000), 7);
    theprogram->interfaceinfo->flags2v45 &= ~0x20u;
    QCOMPARE(doc.GetInteger(0x8000), 0);
    doc.resulthandle = 1;
    platform::ScriptedDialogs seam;
    seam.answer(platform::IDOK);
    // With a results handle, the bad code shows exactly one error box, naming the bad value.
    QCOMPARE(doc.GetInteger(3), -1);
    QCOMPARE(seam.seen().size(), size_t(1));
    QCOMPARE(seam.seen().front().text,
             QStringLiteral("Error in call to fileinfoclass::GetInteger(); bad getwhat value 3."));
    QCOMPARE(seam.seen().front().caption, QStringLiteral("Tagsmith: Error"));
    doc.resulthandle = -1;
}

// --- the engine's side ----------------------------------------------------------------------------------

void FileInfoTest::toolOutput_data()
{
    // Each row gives the line count the fake claims, the lines it holds, the flags for
    // LoadToolOutput, the result, and the expected text and modified state.
    QTest::addColumn<int>("claimed");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modified");

    const QStringList three{"<p>", "", "</p>"};
    // Flag 1 replaces the text and marks it modified, flag 0 replaces it quietly, and flag 4
    // appends after "old" with a CR LF.
    QTest::addRow("replaces, reported modified") << 3 << three << 1 << 0 << "<p>\r\n\r\n</p>" << true;
    QTest::addRow("replaces quietly") << 3 << three << 0 << 0 << "<p>\r\n\r\n</p>" << false;
    QTest::addRow("appends") << 2 << QStringList{"a", "b"} << 4 << 0 << "old\r\na\r\nb" << true;
    QTest::addRow("no output") << 0 << QStringList() << 1 << 0 << "" << true;
    // A negative count is refused with -2 before any change.
    QTest::addRow("engine refuses") << -1 << three << 1 << -2 << "old" << false;
    // Four lines are claimed but only three exist. The fourth reads as null, the call returns -1
    // and the old text stays, so no partial output is ever put in.
    QTest::addRow("a line is missing: nothing changes") << 4 << three << 1 << -1 << "old" << false;
}

void FileInfoTest::toolOutput()
{
    QFETCH(int, claimed);
    QFETCH(QStringList, lines);
    QFETCH(int, flags);
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(bool, modified);

    FakeEngineScope scope;
    scope.data.outputlines = claimed;
    for (const QString& line : lines)
        scope.data.output.push_back(line.toStdU16String());
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("old"));
    // A successful load gives the edit document this load code page.
    doc.loadcodepage = 1250;
    QCOMPARE(doc.LoadToolOutput(7, flags), result);
    QCOMPARE(doc.editdocument->text(), text);
    QCOMPARE(doc.editdocument->isModified(), modified);
    if (result == 0)
        QCOMPARE(doc.editdocument->codePage(), 1250);
}

void FileInfoTest::settingsAndLinesForJob()
{
    FakeEngineScope scope;
    fileinfoclass doc(nullptr);
    doc.editdocument->setText(QStringLiteral("one\n\nthree"));
    // The text length with CR LF breaks is 3 + 2 + 0 + 2 + 5 = 12, the value sent first under id
    // 5003.
    QCOMPARE(doc.PassTextLines(5), 0);
    // The lines' job begins with the text's length (CR LF line breaks), so the engine reserves room once.
    QCOMPARE(scope.data.calls, QStringList({"int 5 5003=12", "text 5 8002=one", "text 5 8002=", "text 5 8002=three"}));

    scope.data.calls.clear();
    // A negative job gets no calls at all.
    QCOMPARE(doc.PassSettingsToEngine(-1), 0);
    QVERIFY(scope.data.calls.isEmpty());
    QCOMPARE(doc.PassSettingsToEngine(5), 0);
    // An untitled document sends code page -1 and flag value 0.
    QCOMPARE(scope.data.calls, QStringList({"int 5 5008=-1", "flag 5 2000 0x800000=0"}));

    const QString path = dir_->filePath(QStringLiteral("u.html"));
    // A file with the UTF-8 signature that loads as 65001.
    QVERIFY(writeAll(path, "\xEF\xBB\xBFx"));
    auto unicode = loaded(path);
    auto record = web(QStringLiteral("http://127.0.0.1/"));
    record->ParseHeaderValue(1, StrStoreW(u"text/html; charset=utf-8"));
    record->ParseHeaderValue(2, StrStoreW(u"text/html; charset=utf-8"));
    unicode->SetWebData(record, 2);
    scope.data.calls.clear();
    QCOMPARE(unicode->PassSettingsToEngine(6), 0);
    // With web data, the header charset and the content type follow the code page and the flag.
    // The flag is now 1.
    QCOMPARE(scope.data.calls, QStringList({"int 6 5008=65001", "flag 6 2000 0x800000=1",
                                            "named 6 37000 httpheadercharset=utf-8", "text 6 8006=utf-8",
                                            "text 6 8008=text/html; charset=utf-8"}));
}

void FileInfoTest::resultsQueries()
{
    FakeEngineScope scope;
    // Integers by results id. Ids not in the map read as 0.
    scope.data.integers = {{6000, 3}, {6001, 12}, {6003, 0}, {6007, 4}, {6008, 5}};
    // The "links" part has index 2, whose item count is set to 9 below. The base address part has
    // index 0.
    scope.data.parts = {{u"links", 2}, {u"basehref", 0}};
    scope.data.partitems[2] = 9;
    // The stored base address contains an HTML-escaped ampersand.
    scope.data.basehref = u"http://base.example/a?x=1&amp;y=2";

    fileinfoclass doc(nullptr);
    // Info text 1 is null without results, while code 3 still gives a non-null text.
    QCOMPARE(doc.GetInfoText(1), nullptr);  // not validated
    QVERIFY(doc.GetInfoText(3) != nullptr);
    doc.resulthandle = 4;
    QCOMPARE(doc.GetInteger(1), 3);
    QCOMPARE(doc.GetInteger(2), 12);
    // Code 4 is the item count of the "links" part: 9.
    QCOMPARE(doc.GetInteger(4), 9);
    QCOMPARE(doc.GetInteger(256), 5);
    QCOMPARE(doc.GetInteger(2048), 4);
    QCOMPARE(doc.GetInteger(4096), 15);
    QCOMPARE(doc.GetInteger(8), 0);
    QCOMPARE(window_->emptylistnotices, 0);
    // Code 24 still returns 0 but raises one empty-list notice. Code 8 raised none.
    QCOMPARE(doc.GetInteger(24), 0);
    QCOMPARE(window_->emptylistnotices, 1);
    QCOMPARE(doc.GetStatus(3), 1);
    // The text holds the two counts 3 and 12 answered for codes 1 and 2.
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(1)), QStringLiteral("03e,12w"));
    // The escaped ampersand in the base address comes back as a plain one.
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x20)), QStringLiteral("http://base.example/a?x=1&y=2"));
    // A link count is refused for handle 4 with 0, and gives 0 for handle -1 with 4.
    QCOMPARE(GetLinkCount(4, 0), -1);
    QCOMPARE(GetLinkCount(-1, 4), 0);

    // Without a base in the results: the final address, then the file.
    scope.data.parts.erase(u"basehref");
    // With no base address, no web data and no file, 0x20 is null, while 0x22 gives an empty
    // string.
    QCOMPARE(doc.GetInfoText(0x20), nullptr);
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x22)), QString());
    doc.webdata = web(QStringLiteral("http://a.example/p"), QStringLiteral("http://b.example/q"));
    // Without a base address, 0x20 gives the final web address and 0x10 the start address.
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x20)), QStringLiteral("http://b.example/q"));
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x10)), QStringLiteral("http://a.example/p"));
    doc.webdata.reset();
    doc.filename = StrStoreW(u"/w/page.html");
    doc.hasfilename = 1;
    // With no web data, the file name stands in for 0x20, and 0x10 is null.
    QCOMPARE(QString::fromUtf16(doc.GetInfoText(0x20)), QStringLiteral("/w/page.html"));
    QCOMPARE(doc.GetInfoText(0x10), nullptr);  // no web data
    doc.resulthandle = -1;
}

void FileInfoTest::newEngineHandleClearsOldResults()
{
    FakeEngineScope scope;
    fileinfoclass doc(nullptr);
    doc.filename = StrStoreW(u"/w/site.css");
    doc.hasfilename = 1;
    // A negative handle is refused with -1.
    QCOMPARE(doc.SetEngineHandle(-3, 1), -1);
    QCOMPARE(doc.SetEngineHandle(21, 1), 0);
    QCOMPARE(doc.resulthandle, 21);
    // Taking a new handle sets the file type, here from the .css name.
    QCOMPARE(doc.filetype, 11);  // the file type is determined with the new results
    // Passing the handle already held frees nothing.
    QCOMPARE(doc.SetEngineHandle(21, 1), 0);
    QVERIFY(scope.data.calls.isEmpty());  // the same handle again frees nothing
    // A different handle frees the old one before taking the new one.
    QCOMPARE(doc.SetEngineHandle(22, 1), 0);
    QCOMPARE(scope.data.calls, QStringList({"free 21"}));
    QCOMPARE(doc.resulthandle, 22);
    // ClearResults(1) frees the held handle and resets it to -1.
    doc.ClearResults(1);
    QCOMPARE(scope.data.calls.last(), QStringLiteral("free 22"));
    QCOMPARE(doc.resulthandle, -1);
}

// --- schemes --------------------------------------------------------------------------------------------

void FileInfoTest::schemesFollowFileType()
{
    platform::EditDocument master;
    // The schemes load into the master document, which is where documents take their colour and
    // syntax schemes from.
    QCOMPARE(LoadParserSchemes(theprogram->volatileinfo->parsers.get(), &master), 0);
    window_->master = &master;
    // Bit 0x200000 of configflags40 turns syntax colouring on. Clearing it below removes the
    // syntax scheme.
    theprogram->prgconfig->configflags40 |= 0x200000;
    // The missing-scheme box appears once until this reset, so tests do not affect each other.
    ResetSchemeErrorNotice();
    // No answer is scripted because no box should open.
    platform::ScriptedDialogs seam;  // no box expected

    // The untitled text is recognised as type 11 from its content.
    fileinfoclass css(nullptr);
    css.editdocument->setText(QStringLiteral("/* style */\nbody { margin: 0 }"));
    QCOMPARE(css.ApplyFileType(), 0);
    QCOMPARE(css.filetype, 11);
    QCOMPARE(css.editdocument->colorSchemeName(), QStringLiteral("default"));
    QCOMPARE(css.editdocument->syntaxSchemeName(), QStringLiteral("CSS"));
    // The word separators come from the parser's delimiters for type 11.
    QCOMPARE(css.editdocument->wordSeparators(),
             FindParser(theprogram->volatileinfo->parsers.get(), 2, 11, nullptr)->delimiters.toQString());

    fileinfoclass text(nullptr);
    text.filename = StrStoreW(u"/w/notes.txt");
    text.hasfilename = 1;
    QCOMPARE(text.ApplyFileType(), 0);
    QCOMPARE(text.filetype, 8);
    // Type 8 from the .txt name gets no syntax scheme.
    QCOMPARE(text.editdocument->syntaxSchemeName(), QString());

    theprogram->prgconfig->configflags40 &= ~0x200000u;  // colouring off: no syntax scheme
    QCOMPARE(css.ApplyFileType(), 0);
    QCOMPARE(css.editdocument->syntaxSchemeName(), QString());
}

void FileInfoTest::missingSchemesReportedOnce()
{
    theprogram->prgconfig->configflags40 |= 0x200000;
    ResetSchemeErrorNotice();
    platform::ScriptedDialogs seam;
    seam.answer(platform::IDOK);
    for (int i = 0; i < 2; ++i) {
        // Without a master document the scheme lookup fails for every document.
        fileinfoclass doc(nullptr);  // no master document: its collections are empty
        doc.filename = StrStoreW(u"/w/a.html");
        doc.hasfilename = 1;
        QCOMPARE(doc.ApplyFileType(), 0);
        QCOMPARE(doc.filetype, 1);
    }
    // Two failing documents produce only one box.
    QCOMPARE(seam.seen().size(), size_t(1));
    QCOMPARE(seam.seen().front().caption, QStringLiteral("Tagsmith: Scheme Error"));
    QCOMPARE(seam.seen().front().instruction, QStringLiteral("Error with scheme."));
    QVERIFY(seam.seen().front().text.startsWith(
        QStringLiteral("A problem occurred assigning a color and/or syntax scheme. Are the schemes properly "
                       "installed? Reinstalling the application may help.\n\nMore info: ")));
}

void FileInfoTest::retypeOnSave()
{
    PointerArrayManagerW list;
    int captions = 0;
    QObject listener;
    // Each caption change is counted, and a retype on save must announce at least one.
    QObject::connect(&windowNotifications(), &WindowNotifications::captionChanged, &listener,
                     [&](fileinfoclass*, int) { ++captions; });
    fileinfoclass doc(&list);
    // With the edit document read-only, the RetypeOnSave flag still makes the document count as
    // writable.
    doc.editdocument->setReadOnly(true);
    doc.SetStateFlags(docstate::RetypeOnSave, true);
    QVERIFY(doc.IsWritable());
    // Without a name the type is 7.
    doc.ApplyFileType();
    QCOMPARE(doc.filetype, 7);
    doc.editdocument->insertText(0, QStringLiteral("a { }"));
    // The name is given only after the type is set, so the save has to retype it.
    doc.filename = StrStoreW(dir_->filePath(QStringLiteral("styles.css")));
    doc.hasfilename = 1;
    captions = 0;
    // The save applies the .css type 11 and clears RetypeOnSave.
    QCOMPARE(doc.Save(), 0);
    QCOMPARE(doc.filetype, 11);
    QCOMPARE(doc.stateflags & docstate::RetypeOnSave, 0u);
    QVERIFY(captions >= 1);
    // The time stored at save matches the disk, so no change is reported.
    QCOMPARE(doc.CheckFileChanged(0), 0);
}

void FileInfoTest::newVersionTakesResultsHandle()
{
    FakeEngineScope scope;
    fileinfoclass older(nullptr);
    older.resulthandle = 31;
    older.sortorder = 0x1d;
    older.filetype = 11;
    fileinfoclass newer(nullptr);
    // Flag 0 moves the results handle: newer gets 31 and older drops to -1. The sort order and
    // file type come along.
    QCOMPARE(newer.TakeStateFrom(&older, 0), 0);
    QCOMPARE(newer.resulthandle, 31);
    QCOMPARE(older.resulthandle, -1);
    QCOMPARE(newer.sortorder, 0x1du);
    QCOMPARE(newer.filetype, 11);
    // The handle moved without a free call, so it is never freed twice.
    QVERIFY(scope.data.calls.isEmpty());  // the handle passed on, it was not freed

    fileinfoclass fresh(nullptr);
    // Flag 2 takes no handle: fresh stays at -1 and newer keeps 31.
    QCOMPARE(fresh.TakeStateFrom(&newer, 2), 0);  // own results cleared: the handle stays with newer
    QCOMPARE(fresh.resulthandle, -1);
    QCOMPARE(newer.resulthandle, 31);
    newer.ClearResults(1);
    QCOMPARE(scope.data.calls, QStringList({"free 31"}));
}

void FileInfoTest::documentListQueries()
{
    PointerArrayManagerW list;
    PrepareDocumentList(list);
    auto* a = new fileinfoclass(&list);
    auto* b = new fileinfoclass(&list);
    list.addItem(a);
    list.addItem(b);
    a->filename = StrStoreW(u"/w/a.css");
    a->hasfilename = 1;
    b->editdocument->setText(QStringLiteral("<html>"));
    uint32_t refreshed = 0;
    QObject listener;
    QObject::connect(&windowNotifications(), &WindowNotifications::interfaceUpdateRequested, &listener,
                     [&](uint32_t flags) { refreshed = flags; });

    // With flag 0 every document gets its type, and no interface refresh is requested. The call
    // returns false.
    QCOMPARE(UpdateAllDocuments(&list, 0), false);
    QCOMPARE(a->filetype, 11);
    QCOMPARE(b->filetype, 1);
    QCOMPARE(refreshed, 0u);
    // Flag 2 also requests a refresh with flags 0x4000000.
    UpdateAllDocuments(&list, 2);
    QCOMPARE(refreshed, 0x4000000u);

    // Flag 1 finds the document owning the edit document. Flag 0 finds none.
    QCOMPARE(FindDocumentByEditDocument(&list, b->editdocument.get(), 1), b);
    QCOMPARE(FindDocumentByEditDocument(&list, b->editdocument.get(), 0), nullptr);
    QVERIFY(AreAllDocumentsSaved(&list));
    b->editdocument->insertText(0, QStringLiteral(" "));
    // A single modified document makes the list unsaved.
    QVERIFY(!AreAllDocumentsSaved(&list));
    QVERIFY(IsEditDocumentEmpty(a->editdocument.get()));
    QVERIFY(!IsEditDocumentEmpty(b->editdocument.get()));
    // A null edit document counts as empty.
    QVERIFY(IsEditDocumentEmpty(nullptr));

    QVERIFY(a->HasFileOrUrl());
    a->SetStateFlags(docstate::NothingToReload, true);
    // NothingToReload hides the file name from HasFileOrUrl.
    QVERIFY(!a->HasFileOrUrl());
    QVERIFY(!HasWebOrigin(a));
    QVERIFY(a->IsWritable());
    // b, sniffed as type 1, is HTML or PHP, while a, a .css file, is not.
    QVERIFY(b->IsHtmlOrPhp());
    QVERIFY(!a->IsHtmlOrPhp());
    list.clear(true);
}

void FileInfoTest::freeingDocumentLeavesViewsUsable()
{
    platform::EditDocument master;
    window_->master = &master;
    platform::EditView view;
    view.show();
    window_->detached = &view;
    auto doc = std::make_unique<fileinfoclass>(nullptr);
    doc->editdocument->setText(QStringLiteral("shown"));
    view.setEditDocument(doc->editdocument.get());
    // Freeing the document hands the view over to the window's master document.
    doc.reset();
    QCOMPARE(view.editDocument(), &master);
    // Typing after the switch goes into the master document.
    view.insertAtCaret(QStringLiteral("typed"));  // the view still works, on the master document
    QCOMPARE(master.text(), QStringLiteral("typed"));

    // The master document itself is never freed by a holder.
    std::unique_ptr<platform::EditDocument> holder(&master);
    // FreeEditDocument empties the holder but leaves the master document alive, with its text
    // intact.
    FreeEditDocument(holder);
    QVERIFY(!holder);
    QCOMPARE(master.text(), QStringLiteral("typed"));
}
