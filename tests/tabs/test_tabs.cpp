// The document tabs on two real tab bars sharing one document list, as the main window has them, with a
// stand-in window that records (and carries out) the selections the tab code asks for.
#include "EditDocument.h"
#include "Exception.h"
#include "Options.h"
#include "WindowNotifications.h"
#include "WindowServices.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"
#include "EditView.h"

#include <QPointer>
#include <QKeySequence>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The window's side of tab selection: each call is recorded with the two bytes as they were at the time.
class RecordingWindow : public WindowServices {
public:
    // One entry per selection request from the tab code: SelectTab leaves index at -1 and
    // SelectTabWithIndex leaves document null. The two bytes are copied at the moment of the call,
    // so a test can see what the tab code had set them to while it selected.
    struct Call {
        QTabBar* tabcontrol;
        int index;  // SelectTabWithIndex
        fileinfoclass* document;  // SelectTab
        int flags;
        uint8_t bringtofront, tabsready;
    };
    // Kept in call order and never cleared here; a test clears it just before the step it checks.
    std::vector<Call> calls;
    // The bytes the tab code reaches through BringToFrontByte and TabsReadyByte; both start at 1,
    // so a test can tell a byte the tab code changed from one it changed and put back.
    uint8_t bringtofront = 1, tabsready = 1;
    // Handed out by ActiveEditView; null unless a test sets it.
    platform::EditView* active = nullptr;

    // Message boxes answer 0 without showing anything, and status messages are dropped.
    int ShowMessageBox(const QString&, const QString&, int, const QString&, const QString&) override { return 0; }
    void ShowStatusMessage(const QString&, int) override {}
    // Only records: the bar's selection is left as it was, and the result is always 0.
    int SelectTab(QTabBar* tabcontrol, fileinfoclass* document, int flags) override
    {
        calls.push_back({tabcontrol, -1, document, flags, bringtofront, tabsready});
        return 0;
    }
    // Records the request, then carries it out so that current() in the tests reflects the index
    // the tab code asked for.
    int SelectTabWithIndex(QTabBar* tabcontrol, int index, int flags) override
    {
        calls.push_back({tabcontrol, index, nullptr, flags, bringtofront, tabsready});
        // Blocking the bar's signals keeps this selection from reaching currentChanged listeners,
        // which a test spies on.
        QSignalBlocker block(tabcontrol);
        tabcontrol->setCurrentIndex(index);
        return 0;
    }
    // Pointers to this object's own fields, so whatever the tab code writes through them shows in
    // bringtofront and tabsready.
    uint8_t* BringToFrontByte() override { return &bringtofront; }
    uint8_t* TabsReadyByte() override { return &tabsready; }
    platform::EditView* ActiveEditView() override { return active; }
};

}  // namespace

class TabsTest : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    // Owns the program that the global theprogram points to between init and cleanup.
    std::unique_ptr<prgclass> program;
    std::unique_ptr<RecordingWindow> window;
    // Reset first in cleanup, so the caption connection is gone before the documents and the
    // program.
    std::unique_ptr<QObject> listeners;  // context of the caption connection
    // The tests use bars; owned keeps the bars alive until cleanup has checked that their tags
    // were cleared.
    QTabBar* bars[2] = {nullptr, nullptr};
    std::unique_ptr<QTabBar> owned[2];

    PointerArrayManagerW& documents() { return *theprogram->volatileinfo->documents; }
    PointerArrayManagerW* tabs() { return theprogram->volatileinfo->tabinfos.get(); }

    // A saved document with a file name, in the program's list.
    fileinfoclass* document(const char* name)
    {
        // Created for the program's list, given a name under the temporary root and marked as
        // having a file name; it is listed but has no tab.
        auto* d = new fileinfoclass(&documents());
        d->filename = StrStoreW(root.filePath(QString::fromLatin1(name)));
        d->hasfilename = 1;
        documents().addItem(d);
        return d;
    }
    // Like document(), but also gives it a tab in every bar of this list through AddNewTabNew;
    // null when that returns anything but 0.
    fileinfoclass* opened(const char* name)
    {
        fileinfoclass* d = document(name);
        if (tabinfoclass::AddNewTabNew(tabs(), &documents(), d) != 0)
            return nullptr;
        return d;
    }
    // The tab texts from left to right.
    static QStringList captions(const QTabBar* bar)
    {
        QStringList out;
        for (int i = 0; i < bar->count(); ++i)
            out << bar->tabText(i);
        return out;
    }
    static QString current(const QTabBar* bar)
    {
        fileinfoclass* d = GetTabDocument(bar, -1);
        return d ? d->DocumentName(docname::TabCaption) : QStringLiteral("<none>");
    }

private slots:
    // All of the program's folders lie under the temporary root, so nothing outside it is read or
    // written.
    void init()
    {
        FolderSources sources;
        sources.programfolder = root.filePath(QStringLiteral("program"));
        sources.appdataroot = root.filePath(QStringLiteral("data"));
        sources.temproot = root.filePath(QStringLiteral("tmp"));
        program = std::make_unique<prgclass>(sources);
        theprogram = program.get();
        window = std::make_unique<RecordingWindow>();
        SetWindowServices(window.get());
        listeners = std::make_unique<QObject>();
        // Ties the caption updates to listeners, whose reset in cleanup ends them.
        ConnectTabCaptions(listeners.get());
        // Two bars, each tagged with a tab info that points at the same document list, and both
        // infos listed in the program's tab infos in bar order.
        for (int i = 0; i < 2; ++i) {
            owned[i] = std::make_unique<QTabBar>();
            bars[i] = owned[i].get();
            auto* info = new tabinfoclass;
            info->tabcontrol = bars[i];
            info->filearray = &documents();
            SetTabControlTag(bars[i], info);
            tabs()->addItem(info);
        }
    }
    // The order matters: listeners and window services go before the documents are cleared, and
    // the program goes before the bars are checked.
    void cleanup()
    {
        listeners.reset();
        SetWindowServices(nullptr);
        theprogram->volatileinfo->ClearDocuments(1);
        program.reset();  // deletes the tab infos, which clear their bars' Tag
        theprogram = nullptr;
        for (auto& b : owned) {
            // The tag must already be null here; a bar left with a tag would point at a deleted
            // tab info.
            QCOMPARE(TabControlTag(b.get()), nullptr);
            b.reset();
        }
        window.reset();
    }

    // A tab info over a different document list with a bar of its own; it stays at zero tabs while
    // both real bars get each document.
    void addingSelectsTheFirstDocumentInEveryBar()
    {
        // A tab list entry for another document list is left alone.
        PointerArrayManagerW otherlist;
        QTabBar otherbar;
        auto* other = new tabinfoclass;
        other->tabcontrol = &otherbar;
        other->filearray = &otherlist;
        tabs()->addItem(other);

        // Counts bar 0's currentChanged across both additions; the count must stay 0.
        QSignalSpy changed(bars[0], &QTabBar::currentChanged);
        QVERIFY(opened("a.html"));
        for (QTabBar* bar : bars) {
            QCOMPARE(captions(bar), QStringList{"a.html"});
            QCOMPARE(current(bar), QStringLiteral("a.html"));
        }
        QVERIFY(opened("b.css"));
        for (QTabBar* bar : bars) {
            QCOMPARE(captions(bar), (QStringList{"a.html", "b.css"}));
            QCOMPARE(current(bar), QStringLiteral("a.html"));  // a selection that exists stays
        }
        QCOMPARE(otherbar.count(), 0);
        QCOMPARE(changed.count(), 0);  // nothing reached the window's tab-change handler
        QVERIFY(window->calls.empty());
    }

    // Each null argument gives -2 before anything changes.
    void addingRefusesWhatItCannotDo()
    {
        fileinfoclass* d = document("a.html");
        QCOMPARE(tabinfoclass::AddNewTabNew(nullptr, &documents(), d), -2);
        QCOMPARE(tabinfoclass::AddNewTabNew(tabs(), nullptr, d), -2);
        QCOMPARE(tabinfoclass::AddNewTabNew(tabs(), &documents(), nullptr), -2);
        // An entry without tab control: -3, and the tab already added to the first bar stays.
        tabs()->item<tabinfoclass>(1)->tabcontrol = nullptr;
        QCOMPARE(tabinfoclass::AddNewTabNew(tabs(), &documents(), d), -3);
        QCOMPARE(captions(bars[0]), QStringList{"a.html"});
        QCOMPARE(tabinfoclass::UpdateTabCaption(tabs(), d, &documents(), 0), -3);
        // Restored so that deleting tab info 1 clears bar 1's tag, which cleanup checks.
        tabs()->item<tabinfoclass>(1)->tabcontrol = bars[1];
    }

    // Columns: the selected index before, the closed index, the document current afterwards and
    // the index passed to SelectTabWithIndex, for tabs a, b, c, d. Closing another tab keeps the
    // selected document: selected 3 with 1 closed leaves a, c, d, so d moves to index 2. Closing
    // the selected tab selects the one that takes its index, or the one to its left when it was
    // last: closing 3 of 4 gives c at 2.
    void deletingSelectsByTheNewIndexRule_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("index");
        // Tabs a, b, c, d.
        QTest::addRow("selected last closed") << 3 << 3 << "c.html" << 2;
        QTest::addRow("left of selection") << 2 << 0 << "c.html" << 1;
        QTest::addRow("left of last selected") << 3 << 1 << "d.html" << 2;
        QTest::addRow("selected middle closed") << 1 << 1 << "c.html" << 1;
        QTest::addRow("selected first closed") << 0 << 0 << "b.html" << 0;
        QTest::addRow("right of selection") << 1 << 3 << "b.html" << 1;
        QTest::addRow("right of first") << 0 << 2 << "a.html" << 0;
    }
    void deletingSelectsByTheNewIndexRule()
    {
        QFETCH(int, selected);
        QFETCH(int, deleted);
        QFETCH(QString, after);
        QFETCH(int, index);
        // Four documents, each with a tab in both bars.
        fileinfoclass* docs[4] = {opened("a.html"), opened("b.html"), opened("c.html"), opened("d.html")};
        for (QTabBar* bar : bars)
            bar->setCurrentIndex(selected);
        window->calls.clear();
        tabinfoclass::DeleteTab(tabs(), docs[deleted], &documents(), 0);
        // One SelectTabWithIndex per bar, in tab info order, and with flags 0 the tab code still
        // passes 0x40.
        QCOMPARE(window->calls.size(), size_t(2));
        for (int i = 0; i < 2; ++i) {
            const auto& call = window->calls[size_t(i)];
            QCOMPARE(call.tabcontrol, bars[i]);
            QCOMPARE(call.index, index);
            QCOMPARE(call.flags, 0x40);
            QCOMPARE(int(call.bringtofront), 0);  // cleared while selecting
            QCOMPARE(int(call.tabsready), 1);     // back before the selection
            QCOMPARE(bars[i]->count(), 3);
            QCOMPARE(current(bars[i]), after);
        }
        // After DeleteTab both bytes are back at 1.
        QCOMPARE(int(window->bringtofront), 1);
        QCOMPARE(int(window->tabsready), 1);
        // Without flag 1 the document stays in the list.
        QVERIFY(documents().containsItem(docs[deleted]));
    }

    // With tabdelete::DeleteDocument the document leaves the list and its edit document is
    // deleted, which the QPointer shows by turning null.
    void deletingTheOnlyTabLeavesBothBarsEmpty()
    {
        fileinfoclass* d = opened("a.html");
        QPointer<platform::EditDocument> text(d->editdocument.get());
        window->calls.clear();
        tabinfoclass::DeleteTab(tabs(), d, &documents(), tabdelete::DeleteDocument);
        QCOMPARE(bars[0]->count(), 0);
        QCOMPARE(bars[1]->count(), 0);
        QVERIFY(window->calls.empty());  // nothing left to select
        QCOMPARE(documents().getCount(), 0u);
        QVERIFY(text.isNull());  // flag 1 deleted the document
    }

    // PassFlag4 and NoSummary reach the window as 4 and 0x1000 on top of the usual 0x40.
    void deletingWithFlagsPassesThemOnOrSelectsNothing()
    {
        opened("a.html");
        fileinfoclass* b = opened("b.html");
        opened("c.html");
        window->calls.clear();
        tabinfoclass::DeleteTab(tabs(), b, &documents(), tabdelete::PassFlag4 | tabdelete::NoSummary);
        QCOMPARE(window->calls.size(), size_t(2));
        QCOMPARE(window->calls[0].flags, 0x40 | 4 | 0x1000);

        // With b gone, a is at index 0 of bar 0 and c at index 1.
        fileinfoclass* a = GetTabDocument(bars[0], 0);
        window->calls.clear();
        // Set to 1 so the check after the call shows NoSelection leaves it at 1.
        window->tabsready = 1;
        tabinfoclass::DeleteTab(tabs(), a, &documents(), tabdelete::NoSelection);
        QVERIFY(window->calls.empty());
        QCOMPARE(captions(bars[1]), QStringList{"c.html"});
        QCOMPARE(int(window->tabsready), 1);  // restored
        QCOMPARE(int(window->bringtofront), 1);

        // A document without a tab changes nothing; missing arguments are programming errors.
        tabinfoclass::DeleteTab(tabs(), document("never.html"), &documents(), 0);
        QCOMPARE(bars[0]->count(), 1);
        // A null document is thrown as an Exception, not returned as a code.
        try {
            tabinfoclass::DeleteTab(tabs(), nullptr, &documents(), 0);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("tabinfoclass::DeleteTab(PointerArrayManagerW(): a needed parameter is NULL"));
        }
    }

    // Three tabs with c selected; a new version takes the place of the middle one.
    void aNewVersionTakesTheOldOnesPlace()
    {
        opened("a.html");
        fileinfoclass* old = opened("b.html");
        opened("c.html");
        for (QTabBar* bar : bars)
            bar->setCurrentIndex(2);
        // Built with no list, takes the old one's state, then is pointed at the program's list;
        // setModified makes the refreshed caption end in "**".
        auto version = std::make_unique<fileinfoclass>(nullptr);
        version->TakeStateFrom(old, 6);
        version->filearray = &documents();
        version->editdocument->setModified(true);
        window->calls.clear();
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(tabs(), version.get(), old, &documents(),
                                                       tabchange::ReplaceInList | tabchange::RefreshCaption |
                                                           tabchange::NoSelect),
                 0);
        // ReplaceInList put the version at the old one's index 1 and took the old one out of the
        // list.
        QCOMPARE(documents().indexOfItem(version.get()), 1);
        QVERIFY(!documents().containsItem(old));
        for (QTabBar* bar : bars) {
            QCOMPARE(GetTabDocument(bar, 1), version.get());
            QCOMPARE(captions(bar), (QStringList{"a.html", "b.html**", "c.html"}));
            QCOMPARE(current(bar), QStringLiteral("c.html"));
        }
        QVERIFY(window->calls.empty());
        // Owned here from now on: neither the tab code nor the list deletes it.
        std::unique_ptr<fileinfoclass> oldowned(old);  // the old version is not deleted by the tabs
        // Now listed, so the list deletes it when the documents are cleared.
        fileinfoclass* now = version.release();

        // Without flag 8 each bar selects the new version through the window; without flag 1 the list
        // stays as it is.
        auto third = std::make_unique<fileinfoclass>(nullptr);
        // With flags 0 each bar asks the window to select third through SelectTab with flags 1,
        // while the list keeps now at index 1.
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(tabs(), third.get(), now, &documents(), 0), 0);
        QCOMPARE(window->calls.size(), size_t(2));
        QCOMPARE(window->calls[0].document, third.get());
        QCOMPARE(window->calls[0].flags, 1);
        QCOMPARE(window->calls[1].tabcontrol, bars[1]);
        QCOMPARE(documents().indexOfItem(now), 1);
        QCOMPARE(GetTabDocument(bars[1], 1), third.get());

        // A null new version gives -2.
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(tabs(), nullptr, now, &documents(), 1), -2);
        try {
            // old is no longer in the list, so asking to replace it in the list throws.
            tabinfoclass::UpdateForFileInfoChange(tabs(), third.get(), oldowned.get(), &documents(), 1);
            QFAIL("no exception");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("tabinfoclass::UpdateForFileInfoChange(): index is negative, flag 1 set"));
        }
        // Put the listed document back in its tabs before the list deletes it.
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(tabs(), now, third.get(), &documents(), 8), 0);
    }

    // A tool run replaces the document without selecting: the view of the tab control that is not current
    // must not go on showing (and taking typing into) the old version, which is now only an undo copy.
    void aNewVersionReachesTheOtherView()
    {
        fileinfoclass* old = opened("page.html");
        old->editdocument->setText(QStringLiteral("line 1\r\nline 2\r\nline 3"));
        platform::EditView views[2];
        for (int i = 0; i < 2; ++i) {
            tabs()->item<tabinfoclass>(i)->editview = &views[i];
            views[i].setEditDocument(old->editdocument.get());
        }
        views[1].setCaretOffset(9);
        window->active = &views[0];
        auto version = std::make_unique<fileinfoclass>(nullptr);
        version->TakeStateFrom(old, 6);
        version->filearray = &documents();
        version->editdocument->setText(QStringLiteral("LINE 1\r\nLINE 2\r\nLINE 3"));
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(tabs(), version.get(), old, &documents(),
                                                       tabchange::ReplaceInList | tabchange::RefreshCaption |
                                                           tabchange::NoSelect),
                 0);
        // The inactive view now shows the new version, with its caret still at 9.
        QCOMPARE(views[1].editDocument(), version->editdocument.get());
        QCOMPARE(views[1].caretOffset(), int64_t(9));
        // The current view is the window's to switch, when it selects the new version.
        QCOMPARE(views[0].editDocument(), old->editdocument.get());
        // The views are detached before the old version goes back, so no view is left on an edit
        // document that may be deleted.
        window->active = nullptr;
        for (int i = 0; i < 2; ++i) {
            views[i].setEditDocument(nullptr);
            tabs()->item<tabinfoclass>(i)->editview = nullptr;
        }
        // Flags 9 combine flags 1 and 8: old goes back into the list and into its tabs without a
        // selection, and the unique_ptr deletes the version.
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(tabs(), old, version.get(), &documents(), 9), 0);
    }

    // Every part that keeps something per document hears that a new version took a document's place, and
    // which one it replaced; a putting back is told the same way.
    void aReplacementIsToldToEveryListener()
    {
        // Two listeners with their own contexts; each connection ends when its context is
        // destroyed at the end of this function.
        fileinfoclass* old = opened("page.html");
        auto version = std::make_unique<fileinfoclass>(nullptr);
        version->filearray = &documents();
        using Heard = QList<std::pair<fileinfoclass*, fileinfoclass*>>;
        QObject first, second;
        Heard heardFirst, heardSecond;
        for (auto [context, heard] : {std::pair{&first, &heardFirst}, std::pair{&second, &heardSecond}})
            connect(&windowNotifications(), &WindowNotifications::documentReplaced, context,
                    [heard](fileinfoclass* now, fileinfoclass* before) { *heard << std::pair{now, before}; });
        const int flags = tabchange::ReplaceInList | tabchange::NoSelect;
        // The pair arrives as (new version, the one it replaced), so the putting back at 725 is
        // heard with the two swapped.
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(tabs(), version.get(), old, &documents(), flags), 0);
        QCOMPARE(GetTabDocument(bars[0], 0), version.get());
        QCOMPARE(tabinfoclass::UpdateForFileInfoChange(tabs(), old, version.get(), &documents(), flags), 0);
        const Heard expected{{version.get(), old}, {old, version.get()}};
        QCOMPARE(heardFirst, expected);
        QCOMPARE(heardSecond, expected);
    }

    // A null tab list or document list gives -2; a null document gives 1 with flag 1 and -4 with
    // flag 0.
    void captionsFollowTheDocument()
    {
        fileinfoclass* d = opened("a.html");
        QCOMPARE(tabinfoclass::UpdateTabCaption(nullptr, d, &documents(), 0), -2);
        QCOMPARE(tabinfoclass::UpdateTabCaption(tabs(), d, nullptr, 0), -2);
        QCOMPARE(tabinfoclass::UpdateTabCaption(tabs(), nullptr, &documents(), 1), 1);
        QCOMPARE(tabinfoclass::UpdateTabCaption(tabs(), nullptr, &documents(), 0), -4);
        // An edit marks the tab through the document's own modified state.
        d->editdocument->insertText(0, QStringLiteral("changed"));
        d->UpdateModifiedState(4);
        QCOMPARE(captions(bars[0]), QStringList{"a.html**"});
        QCOMPARE(captions(bars[1]), QStringList{"a.html**"});
        // After the rename, bar 1 shows the new file name without the modified marker.
        d->filename = StrStoreW(root.filePath(QStringLiteral("renamed.html")));
        d->UpdateModifiedState(1);
        QCOMPARE(captions(bars[1]), QStringList{"renamed.html"});
    }

    // An "&" in a file name is shown as it is and makes no shortcut letter of the next character.
    void ampersandsInNamesAreShown()
    {
        // The tab text holds the name in escaped form, so QKeySequence finds no shortcut letter in
        // it.
        opened("R&D a&&b.html");
        const QString text = bars[0]->tabText(0);
        QVERIFY(QKeySequence::mnemonic(text).isEmpty());
        QString shown = text;
        // Undoes the escaping: each "&&" becomes "&" by way of a placeholder, and lone ones are
        // dropped. A tab text of "R&&D a&&&&b.html" turns back into "R&D a&&b.html".
        shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
        QCOMPARE(shown, QStringLiteral("R&D a&&b.html"));
    }

    void lookupsByDocumentAndIndex()
    {
        // Two tabs with b selected in bar 0.
        fileinfoclass* a = opened("a.html");
        fileinfoclass* b = opened("b.html");
        bars[0]->setCurrentIndex(1);
        QCOMPARE(GetTabIndexOfDocument(bars[0], a), 0);
        QCOMPARE(GetTabIndexOfDocument(bars[0], b), 1);
        // A null document asks for the current tab's index, here 1; a document without a tab gives
        // -1.
        QCOMPARE(GetTabIndexOfDocument(bars[0], nullptr), 1);
        QCOMPARE(GetTabIndexOfDocument(bars[0], document("none.html")), -1);
        QCOMPARE(GetTabDocument(bars[0], -1), b);
        QCOMPARE(GetTabDocument(bars[0], 0), a);
        // An index past the last tab, or a null bar, gives null.
        QCOMPARE(GetTabDocument(bars[0], 2), nullptr);
        QCOMPARE(GetTabDocument(nullptr, 0), nullptr);
        QCOMPARE(TabControlTag(bars[1]), tabs()->item<tabinfoclass>(1));
    }
};

// Runs each private slot as a test, with init before and cleanup after every one.
QTEST_MAIN(TabsTest)
#include "test_tabs.moc"
