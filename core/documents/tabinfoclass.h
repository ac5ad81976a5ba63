// Document tabs: a tabinfoclass binds one of the main window's tab controls to its edit view and to the
// document list whose documents it shows, and keeps the tabs in step with the documents (a tab added in
// every tab control, a document replaced by a new version, a tab removed with a sensible new selection,
// a caption refreshed). Also the argument block of the window's open-in-a-new-tab operation.
// The tab controls are QTabBars: each tab's data is its document, and the bar's "Tag" property refers to
// its tabinfoclass; use the helpers below rather than reading either directly.
#pragma once

#include "StrStoreW.h"
#include "WindowFlags.h"

#include <QPointer>
#include <QTabBar>

#include <cstdint>
#include <memory>

class PointerArrayManagerW;
class fileinfoclass;
class fileinfoextraclass;
namespace platform {
class EditView;
}

// Flags of tabinfoclass::UpdateForFileInfoChange.
namespace tabchange {
inline constexpr int32_t ReplaceInList = 0x1;
inline constexpr int32_t FromUndo = 0x2; // passed by undo and redo; asks for nothing more
inline constexpr int32_t RefreshCaption = 0x4;
inline constexpr int32_t NoSelect = 0x8;
}  // namespace tabchange

// Flags of tabinfoclass::DeleteTab.
namespace tabdelete {
inline constexpr int32_t DeleteDocument = 0x1;
inline constexpr int32_t NoSelection = 0x2;
inline constexpr int32_t PassFlag4 = 0x4;
inline constexpr int32_t NoSummary = 0x1000;
}  // namespace tabdelete

class tabinfoclass {
public:
    tabinfoclass() = default;
    // Clears the tab control's Tag when it has a tab control.
    ~tabinfoclass();
    tabinfoclass(const tabinfoclass&) = delete;
    tabinfoclass& operator=(const tabinfoclass&) = delete;

    PointerArrayManagerW* filearray = nullptr;  // not owned
    platform::EditView* editview = nullptr;     // not owned
    // Not owned; held weakly, so an entry that outlives its bar (the window goes first) sees null.
    QPointer<QTabBar> tabcontrol;

    // Every operation acts on each tabinfoclass of the tab list whose filearray is the document list.

    // Adds the document's tab at the end of every matching tab control; a tab control that had no
    // selected tab selects its last tab. 0, -2 null argument, -3 a matching entry without tab control,
    // -5 a tab could not be added (tabs already added stay).
    static int AddNewTabNew(PointerArrayManagerW* tablist, PointerArrayManagerW* documentlist, fileinfoclass* document);
    // Puts the new version in the old one's place: flag 1 in the document list (an old document not in
    // the list throws), in the first tab of each matching tab control that shows the old one (selected
    // through the window unless flag 8); flag 4 refreshes the new version's captions. The old version is
    // not deleted. 0, -2 null argument, -3 a matching entry without tab control.
    static int UpdateForFileInfoChange(PointerArrayManagerW* tablist, fileinfoclass* newdocument,
                                       fileinfoclass* olddocument, PointerArrayManagerW* documentlist, int flags);
    // Removes the document's tab from every matching tab control and selects the tab the new-index rule
    // gives (unless flag 2); flag 1 also takes the document out of the list and deletes it. A null
    // argument throws.
    static void DeleteTab(PointerArrayManagerW* tablist, fileinfoclass* document, PointerArrayManagerW* documentlist,
                          int flags);
    // Sets the document's tab caption in every matching tab control. 0; -2 null tab or document list; a
    // null document 1 with flag 1, else -4; -3 a matching entry without tab control.
    static int UpdateTabCaption(PointerArrayManagerW* tablist, fileinfoclass* document,
                                PointerArrayManagerW* documentlist, int flags);

    // The selection DeleteTab leaves: the tab selected before deleting tab `deleted` of a tab control that
    // now has `count` tabs. -1 stands for "no selection". resetfirst tells that the control's index must
    // be put to 0 first (the rule's new index ran past the end).
    static int NewIndexAfterDelete(int selected, int deleted, int count, bool* resetfirst = nullptr);
};

// The tab data and Tag conventions.
fileinfoclass* TabDataDocument(const QTabBar* tabcontrol, int index);
void SetTabDataDocument(QTabBar* tabcontrol, int index, fileinfoclass* document);
tabinfoclass* TabControlTag(const QTabBar* tabcontrol);
// The tab lookups: the index of the document's first tab (a null document: the selected index; -1 when
// none), and the document of a tab (index -1: the selected one; null outside the tabs or without tabs).
int GetTabIndexOfDocument(const QTabBar* tabcontrol, const fileinfoclass* document);
fileinfoclass* GetTabDocument(const QTabBar* tabcontrol, int index);
// Every caption change of a document (WindowNotifications::captionChanged) reaches UpdateTabCaption over
// the program's tab list while context lives; the main window calls it once its tab controls exist.
void ConnectTabCaptions(QObject* context);
void SetTabControlTag(QTabBar* tabcontrol, tabinfoclass* info);

// The delete callback of the tab list (volatileclass::tabinfos).
bool DeleteTabInfoItem(void* item);

// What the main window's open-in-a-new-tab operation is asked to open; all members zero at first.
class AddNewFileTabParmClass {
public:
    AddNewFileTabParmClass() = default;
    ~AddNewFileTabParmClass();  // frees ownedname
    AddNewFileTabParmClass(const AddNewFileTabParmClass&) = delete;
    AddNewFileTabParmClass& operator=(const AddNewFileTabParmClass&) = delete;

    QTabBar* tabcontrol = nullptr;  // the tab control to open in; null for the current one
    // The name or address to open. With openflag::WebRequest the block carries a finished web request
    // instead, in `webdata` (a separate member rather than the same pointer reinterpreted).
    const char16_t* filename = nullptr;
    fileinfoextraclass* webdata = nullptr;
    fileinfoclass** result = nullptr;  // when not null, receives the opened document
    int32_t codepage = 0;              // 0 or negative: detect
    uint32_t flags = 0;
    std::unique_ptr<StrStoreW> ownedname;  // a name the block owns (a downloaded file's name)
};
