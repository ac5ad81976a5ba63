// The main window's frame: the view options (edit-view settings, toolbars, panels, full screen, split
// view) and the interface update by flag bits, the menu check marks, the results window's height, the
// New from Template submenu and the View toggles. Docks, the toolbar layout and help are FrameDocks.cpp.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "EditViewSetup.h"
#include "FrameFlags.h"
#include "Options.h"
#include "ResultsViews.h"
#include "WindowHelpers.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"

#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shorthand for the interface settings that hold the view bit words. It dereferences theprogram
// and its interfaceinfo without testing either, so it is reached only after a caller has looked at
// theprogram or ProgramGone(), or from code that runs only while the program is up.
interfaceclass& Ui() { return *theprogram->interfaceinfo; }

// Holds the window's painting and the view-update flag while the view options are applied; both come
// back however the work ends, so an exception never leaves the window frozen or the options dead.
class ViewUpdateGuard {
public:
    // Records whether the window was painting before, so the destructor does not turn painting on
    // for a window someone else had already frozen. It then sets the flag to 0, which makes any
    // nested ApplyViewOptions call made while the guard lives return at its layoutpending test.
    ViewUpdateGuard(QWidget* window, uint8_t& flag) : window_(window), flag_(flag)
    {
        wasenabled_ = window_->updatesEnabled();
        window_->setUpdatesEnabled(false);
        flag_ = 0;
    }
    // Painting comes back only if it was on when the guard was made. The flag always returns to 1,
    // so the next ApplyViewOptions call runs in full again.
    ~ViewUpdateGuard()
    {
        if (wasenabled_)
            window_->setUpdatesEnabled(true);
        flag_ = 1;
    }
    // A copy would restore painting and the flag a second time at its own destruction, so copying
    // is removed.
    ViewUpdateGuard(const ViewUpdateGuard&) = delete;
    ViewUpdateGuard& operator=(const ViewUpdateGuard&) = delete;

private:
    QWidget* window_;
    // A reference to the caller's flag (volatileinfo->layoutpending), written through directly.
    // The guard must not outlive that object.
    uint8_t& flag_;
    bool wasenabled_ = true;
};

// The View toggles: which word and bit each handler flips (or sets or clears), and what follows.
enum class Word { F40, F2v45, F3, F4, Config };
enum class Change { Flip, Set, Clear };
// EditViews reapplies only the edit-view settings (viewflag::EditViewsOnly). View runs the whole
// ApplyViewOptions pass. Interface calls UpdateInterface with the entry's interfaceflags.
enum class Then { EditViews, View, Interface };
struct ViewToggle {
    // The name RunViewToggle matches against. The first entry with an equal name wins.
    const char* handler;
    const char* item; // the command it is connected to, null for none
    Word word;
    // A mask inside the chosen word, combined by change: XOR for Flip, OR for Set, AND with its
    // complement for Clear.
    uint32_t bit;
    Change change;
    Then then;
    int interfaceflags; // for Then::Interface
    bool afterstartup;  // does nothing before start-up completed
};

// HideStatusBarClick and HideSpeedBarClick share their bits with the Flip entries above them but
// only clear. Repeating one of them leaves the bit clear and reapplies the view again.
// ViewMessageClick is the only entry marked to wait for start-up.
constexpr ViewToggle kToggles[] = {
    {"ViewGutterClick", "ViewGutter", Word::F40, view40::Gutter, Change::Flip, Then::EditViews, 0, false},
    {"ViewLineNumbersClick", "ViewLineNumbers", Word::F40, view40::LineNumbers, Change::Flip, Then::EditViews, 0, false},
    {"ViewRightMarginClick", "ViewRightMargin", Word::F40, view40::WrapRuler, Change::Flip, Then::EditViews, 0, false},
    {"ViewSymbolsButtonClick", "ViewSymbols", Word::F2v45, view2v45::SpecialSymbols, Change::Flip, Then::EditViews, 0, false},
    {"ViewWrapBookmarkClick", "ViewWrapBookmark", Word::F3, view3::WrapSymbol, Change::Flip, Then::EditViews, 0, false},
    {"ViewHorzRulerClick", "ViewHorzRuler", Word::F3, view3::HorizontalRuler, Change::Flip, Then::EditViews, 0, false},
    {"ViewVertRulerClick", "ViewVertRuler", Word::F3, view3::VerticalRuler, Change::Flip, Then::EditViews, 0, false},
    {"ViewBookmarkGutterClick", "ViewBookmarkGutter", Word::F4, view4::BookmarkBar, Change::Flip, Then::EditViews, 0, false},
    {"ViewFoldBarClick", "ViewFoldBar", Word::F4, view4::FoldBar, Change::Flip, Then::EditViews, 0, false},
    {"ViewSplitViewClick", "ViewSplitView", Word::F40, view40::SplitView, Change::Flip, Then::View, 0, false},
    {"ViewHorzSplitBtnClick", "ViewHorzSplit", Word::F40, view40::HorizontalSplit, Change::Flip, Then::View, 0, false},
    {"ViewStatusBarClick", "ViewStatusBar", Word::F40, view40::StatusBar, Change::Flip, Then::View, 0, false},
    {"HideStatusBarClick", "HideStatusBar", Word::F40, view40::StatusBar, Change::Clear, Then::View, 0, false},
    {"ViewToolbarsMainClick", "ViewToolbarsMain", Word::F40, view40::MainToolbar, Change::Flip, Then::View, 0, false},
    {"HideSpeedBarClick", "HideSpeedBar", Word::F40, view40::MainToolbar, Change::Clear, Then::View, 0, false},
    {"ViewToolbarsFileClick", "ViewToolbarsFile", Word::F3, view3::FileToolbar, Change::Flip, Then::View, 0, false},
    {"ViewToolbarsEditorClick", "ViewToolbarsEditor", Word::F2v45, view2v45::EditorToolbar, Change::Flip, Then::View, 0, false},
    {"ViewToolbarsLargeIconsClick", "ViewToolbarsLargeIcons", Word::F3, view3::LargeIcons, Change::Flip, Then::Interface, uiflag::ToolbarIcons, false},
    {"ViewToolbarsLockToolbarsClick", "ViewToolbarsLockToolbars", Word::F4, view4::LockToolbars, Change::Flip, Then::Interface, uiflag::Docks, false},
    {"ViewMenusDragAndDropClick", "ViewMenusDragAndDrop", Word::F4, view4::DragDropMenu, Change::Flip, Then::Interface, uiflag::Menus, false},
    {"ViewMenusTagClick", "ViewMenusTag", Word::F4, view4::TagsMenu, Change::Flip, Then::Interface, uiflag::Menus, false},
    {"OptionsLiveSpellClick", "OptionsLiveSpell", Word::F3, view3::LiveSpelling, Change::Flip, Then::Interface, uiflag::LiveSpelling, false},
    {"ViewMessageClick", "ViewMessage", Word::F3, view3::MessageWindow, Change::Flip, Then::View, 0, true},
};

// Returns a reference, so callers flip, set or clear the stored word in place. Word::Config, and
// any value outside the listed cases, falls through to the program configuration's word.
uint32_t& WordOf(Word word)
{
    switch (word) {
    case Word::F40: return Ui().interfaceflags40;
    case Word::F2v45: return Ui().flags2v45;
    case Word::F3: return Ui().flags3;
    case Word::F4: return Ui().flags4;
    case Word::Config: break;
    }
    return theprogram->prgconfig->configflags40;
}

} // namespace

// --- view options ------------------------------------------------------------------------------------------

void TQuorinQEForm::ApplyEditViewSettings()
{
    // Both view pointers are passed as they are; a second view not yet made is null and is skipped
    // by ApplyEditViewSettingsOf.
    for (platform::EditView* view : {LMDEdit1, LMDEdit2})
        ApplyEditViewSettingsOf(view);
    // A second view made later takes these settings again after its construction's steps.
    if (windowbuilt)
        editviewsettingsapplied = true;
}

void TQuorinQEForm::ApplyEditViewSettingsOf(platform::EditView* view)
{
    // No view (for example, no split view made yet) or no program: there is nothing to apply.
    if (!view || !theprogram)
        return;
    const interfaceclass& ui = Ui();
    // The flag word and margin are read once, so every setting below comes from the same snapshot.
    const uint32_t f40 = ui.interfaceflags40;
    const int rightmargin = theprogram->prgconfig->rightmargin;
    {
        view->setWrapRulerVisible(f40 & view40::WrapRuler);
        view->setWrapRulerColumn(rightmargin);
        // UseTabs drives two opposite settings. Indentation uses tab characters, and Tab stops
        // indenting by width, so a tab is typed instead.
        view->setIndentationsUseTabs(f40 & view40::UseTabs);
        // With tabs on, Tab types a tab character (the indent width is for the indent commands).
        view->setTabIndents(!(f40 & view40::UseTabs));
        view->setCaretLineVisible(ui.flags4 & view4::HighlightLine);
        view->setAutoIndent(f40 & view40::AutoIndent);
        view->setCursorBoundToCharacters(f40 & view40::CursorBoundToChars);
        view->setBackspaceUnindents(f40 & view40::BackspaceUnindents);
        // Gutter (with the wrap symbol), special characters and widths. The scroll bars keep what the
        // document's size gave them when it was shown (a huge document never measures its lines).
        ApplyEditViewOptions(view, 0);
        // Wrapping: none, at the right margin line, or at the window.
        if (!(f40 & view40::WordWrap)) {
            // Column 0 together with EditWrap::None leaves no margin column behind.
            // UpdateInterface reads wrapColumn() > 0 as "wrapping at the margin".
            view->setWrap(platform::EditWrap::None);
            view->setWrapColumn(0);
        } else {
            view->setWrap(platform::EditWrap::Word);
            // At the margin, the column is the right margin but at least 1: a margin of 0 gives
            // column 1, a margin of 80 gives 80. Otherwise column 0 means wrapping at the window
            // edge.
            view->setWrapColumn((f40 & view40::WrapAtRuler) ? std::max(1, rightmargin) : 0);
        }
    }
}

// Returns 2 once the program is gone, 1 when the window is minimized (only the edit-view settings
// were applied), and 0 otherwise. That includes the early return when no layout is pending.
int TQuorinQEForm::ApplyViewOptions(int flags)
{
    if (ProgramGone())
        return 2;
    volatileclass& v = *theprogram->volatileinfo;
    // layoutpending is 0 while a ViewUpdateGuard is held, so a call that arrives from inside the
    // steps below ends here instead of applying everything twice.
    if (!v.layoutpending)
        return 0;
    // Split view's second view is made before the window holds its painting below: a view made while
    // it is held would take the hold as its own and never paint.
    if (Ui().interfaceflags40 & view40::SplitView)
        SecondEditView();
    ApplyEditViewSettings();
    // EditViewsOnly stops after the edit settings and menu checks. It is also the one path that
    // still updates the checks for a minimized window.
    if (flags & viewflag::EditViewsOnly) {
        UpdateMenuChecks();
        return 0;
    }
    // A minimized window skips toolbars, panels, full screen and split; they are applied by the
    // next call after it is restored.
    if (isMinimized())
        return 1;
    // From here to the end of the function, the window does not paint and nested calls return
    // early. Both are undone when the guard leaves scope, on return or exception.
    ViewUpdateGuard guard(this, v.layoutpending);
    if (!(flags & viewflag::KeepFileType))
        if (fileinfoclass* document = GetCurrentDocument())
            document->ApplyFileType();
    // The window's normal bounds are saved through UpdateInterface (SaveNormalWindowBounds) unless
    // the caller asks to keep them.
    if (!(flags & viewflag::NoBoundsUpdate))
        UpdateInterface(uiflag::WindowBounds);

    const interfaceclass& ui = Ui();
    // Toolbars are found by object name. A bar that does not exist is skipped without error.
    if (QToolBar* t = actions->toolbar(QStringLiteral("MainToolbarSPX")))
        t->setVisible(ui.interfaceflags40 & view40::MainToolbar);
    if (QToolBar* t = actions->toolbar(QStringLiteral("FileToolbarSPX")))
        t->setVisible(ui.flags3 & view3::FileToolbar);
    // The Editor toolbar is laid out in two bars: one setting shows or hides both.
    for (const char* name : {"EditorToolbarSPX", "EditorViewToolbarSPX"})
        if (QToolBar* t = actions->toolbar(QString::fromLatin1(name)))
            t->setVisible(ui.flags2v45 & view2v45::EditorToolbar);
    MessagePanelSPX->setVisible(ui.flags3 & view3::MessageWindow);
    // Keeps the Results window's message-window button checked in step with the panel just shown
    // or hidden.
    UpdateInterface(uiflag::MessageButton);

    // Full screen comes before the split: it hides the status bar, sets the window state and shows
    // or hides the results pane, which changes the space the split divides.
    ApplyFullScreen();
    UpdateMenuChecks();
    ApplySplitView();
    if (flags & viewflag::UpdateAll)
        UpdateInterface(uiflag::All);
    return 0;
}

// fullscreenstate is 1 while the window is full screen and -1 otherwise. Testing it makes repeated
// calls in the same mode leave the saved state and the window state alone.
void TQuorinQEForm::ApplyFullScreen()
{
    volatileclass& v = *theprogram->volatileinfo;
    const uint32_t f40 = Ui().interfaceflags40;
    if (f40 & view40::FullScreen) {
        if (v.fullscreenstate != 1)
            v.savedwindowstate = uint8_t(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
        TBXStatusBar->hide();
        // Gives the active edit view the focus again after the status bar is hidden.
        SafeSetActiveControl(this, activeview.data());
        if (v.fullscreenstate != 1) {
            v.fullscreenstate = 1;
            // Minimized is dropped while full screen is added, so a minimized window comes up full
            // screen rather than staying iconified.
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
        }
        // In full screen, the results pane shows only when both bits are set: Results alone gives
        // 0 here.
        ShowResultsWindow((f40 & view40::ResultsInFullScreen) && (f40 & view40::Results) ? 1 : 0, 0);
        return;
    }
    if (v.fullscreenstate == 1) {
        // Back to the state the window had before, frame and all.
        setWindowState(Qt::WindowStates(int(v.savedwindowstate)) & (Qt::WindowMinimized | Qt::WindowMaximized));
    }
    TBXStatusBar->setVisible(f40 & view40::StatusBar);
    ShowResultsWindow((f40 & view40::Results) ? 1 : 0, 0);
    // Set to -1 even when the window was never full screen, which marks the window as out of full
    // screen.
    v.fullscreenstate = -1;
}

void TQuorinQEForm::ApplySplitView()
{
    const uint32_t f40 = Ui().interfaceflags40;
    if (f40 & view40::SplitView) {
        // "Horizontal split" puts the views above each other: a splitter of vertical orientation.
        const Qt::Orientation orientation = (f40 & view40::HorizontalSplit) ? Qt::Vertical : Qt::Horizontal;
        // A hidden second panel means split view is being turned on by this call.
        const bool first = LMDEdit2Panel->isHidden();
        // Sizes are set only when split view is turned on or the orientation changes, so repeated
        // calls do not undo a share the user has dragged.
        if (first || LMDEditsSplitter->orientation() != orientation) {
            LMDEditsSplitter->setOrientation(orientation);
            LMDEdit2Panel->show();
            // Called after show(): ApplySplitRatio returns at once while the panel is hidden.
            ApplySplitRatio();
        }
        // The lower view has its tab row as when the window starts in split view. Its tabs were added
        // while it was hidden, and its layout still holds the empty bar's height: asked again now.
        if (first && LMDTabControl2) {
            // The lower tab row is filled only after start-up and only if it is still empty, so
            // existing tabs are not rebuilt.
            if (StartupComplete() && LMDTabControl2->count() == 0) UpdateTabControls();
            LMDTabControl2->updateGeometry();
            if (QLayout* layout = LMDEdit2Panel->layout()) layout->invalidate();
        }
        return;
    }
    if (!LMDEdit2Panel->isHidden()) {
        LMDEdit2Panel->hide();
        // If the second view was active as it is hidden, the first view is made active, so
        // commands do not go to a hidden view.
        if (LMDEdit2 && activeview.data() == LMDEdit2)
            LMDEditEnter(LMDEdit1);
        SafeSetFocus(LMDEdit1);
    }
}

void TQuorinQEForm::ApplySplitRatio()
{
    if (!theprogram || LMDEdit2Panel->isHidden())
        return;
    // The length of the splitter along its orientation, less its handle (the sizes it reports may still
    // be those of the other orientation).
    const int length = LMDEditsSplitter->orientation() == Qt::Horizontal ? LMDEditsSplitter->width()
                                                                           : LMDEditsSplitter->height();
    // Example: a horizontal splitter 501 pixels wide with a 5-pixel handle leaves 496 pixels for
    // the two views.
    const int total = length - LMDEditsSplitter->handleWidth();
    if (total <= 0)
        return;
    float ratio = Ui().splitviewratio;
    // Written as a negated range test so that NaN also falls back to an even split; 0, 1 and
    // anything outside them give 0.5.
    if (!(ratio > 0.f && ratio < 1.f))
        ratio = 0.5f;
    // With 496 pixels and ratio 0.3 the first view gets int(148.8) = 148 and the second 348. The
    // remainder of the truncation goes to the second view.
    const int first = int(ratio * float(total));
    LMDEditsSplitter->setSizes({first, total - first});
}

void TQuorinQEForm::LMDEditsSplitterMoved()
{
    if (ProgramGone() || LMDEdit2Panel->isHidden())
        return;
    const QList<int> sizes = LMDEditsSplitter->sizes();
    // Only a two-pane splitter gives a share to store.
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    // A splitter with no length yet says nothing about the share: the stored one stays.
    if (total <= 0)
        return;
    // Clamped into 0.01 to 0.99. A view dragged shut (sizes 0 and 400) stores 0.01, which
    // ApplySplitRatio still accepts instead of resetting to 0.5.
    Ui().splitviewratio = std::clamp(float(sizes[0]) / float(total), 0.01f, 0.99f);
}

// show is -1 to keep the current state, 0 to hide and 1 to show. Bit 1 of flags redoes the work
// even when the panel is already in that state, as resizeEvent needs. The result is always 0.
int TQuorinQEForm::ShowResultsWindow(int show, int flags)
{
    if (ProgramGone())
        return 0;
    const bool shown = !ResultsPanel->isHidden();
    // -1 becomes the panel's present state, so only the height fitting below can change.
    if (show == -1)
        show = shown ? 1 : 0;
    if (show == 0 && (shown || (flags & 1))) {
        // The height is kept only from a panel that is on the screen (a hidden one has no height).
        if (ResultsPanel->isVisible() && ResultsPanel->height() > 0)
            Ui().horzsplit1position = ResultsPanel->height();
        ResultsPanel->hide();
    } else if (show == 1 && (!shown || (flags & 1))) {
        ResultsPanel->show();
        int32_t& stored = Ui().horzsplit1position;
        // With no height for the splitter yet (window not laid out), the panel is shown but its
        // height is left for a later call.
        const int area = EditorResultsSplitter->height();
        if (area > 0) {
            stored = ClampResultsHeight(stored, area);
            const QList<int> sizes = EditorResultsSplitter->sizes();
            int total = 0;
            for (int s : sizes)
                total += s;
            // A splitter not yet laid out reports zero sizes. Its area less the handle stands in
            // for them.
            if (total <= 0)
                total = area - EditorResultsSplitter->handleWidth();
            // Example: area 600, handle 4, sizes {0, 0} and a stored height of 150 give a total of
            // 596 and sizes {446, 150}. The editor part never drops below 1, and a pane already at
            // its height is left as it is.
            if (sizes.size() == 2 && sizes[1] != stored)
                EditorResultsSplitter->setSizes({std::max(1, total - stored), stored});
        }
    }
    return 0;
}

void TQuorinQEForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Each resize refits the results pane to its stored height, keeping its shown or hidden state.
    // This is skipped while the main window is still being built.
    if (theprogram && !(theprogram->volatileinfo->stateflags & stateflag::BuildingMainWindow))
        ShowResultsWindow(-1, 1);
}

void TQuorinQEForm::SaveNormalWindowBounds()
{
    // Bounds are kept only after start-up, for a visible window, and not while the full-screen bit
    // is set.
    if (!StartupComplete() || !isVisible() ||
        (Ui().interfaceflags40 & view40::FullScreen))
        return;
    // Only a normal window's geometry is stored, so restoring it never reproduces a maximized or
    // full-screen size.
    if (isMinimized() || isMaximized() || isFullScreen())
        return;
    volatileclass& v = *theprogram->volatileinfo;
    v.initialgeometry[0] = x();
    v.initialgeometry[1] = y();
    v.initialgeometry[2] = width();
    v.initialgeometry[3] = height();
    // Marks initialgeometry as holding real values.
    v.geometryread = 1;
}

// --- interface ---------------------------------------------------------------------------------------------

int TQuorinQEForm::UpdateInterface(int flags)
{
    // Returns 2 once the program is gone and 0 otherwise.
    if (ProgramGone())
        return 2;
    // All stands for every part: it is widened into the AllParts bits before the tests below.
    if (flags & uiflag::All)
        flags |= uiflag::AllParts;
    const interfaceclass& ui = Ui();
    // Either pointer may be null; the steps that loop over them test for null where they call view
    // methods.
    const auto views = {LMDEdit1, LMDEdit2};

    if (flags & uiflag::ToolbarIcons) {
        // Large icons are 24 by 24 pixels, otherwise 16 by 16. They apply to the main and file
        // bars only.
        const int size = (ui.flags3 & view3::LargeIcons) ? 24 : 16;
        for (const char* name : {"MainToolbarSPX", "FileToolbarSPX"})
            if (QToolBar* t = actions->toolbar(QString::fromLatin1(name)))
                t->setIconSize(QSize(size, size));
    }
    if (flags & uiflag::ValidateMenu)
        RebuildValidateSubmenu();
    // The template submenu is built once. While the built state flag is set, this request does
    // nothing, and BuildTemplateMenu sets it.
    if ((flags & uiflag::TemplateMenu) && !(theprogram->volatileinfo->stateflags & stateflag::TemplateMenuBuilt))
        BuildTemplateMenu();
    if (flags & uiflag::WrapRuler) {
        const int rightmargin = theprogram->prgconfig->rightmargin;
        for (platform::EditView* view : views) {
            if (!view)
                continue;
            view->setWrapRulerColumn(rightmargin);
            // Only a view wrapping at the margin (column above 0) follows the new margin. Window
            // wrapping and no wrapping keep column 0.
            if (view->wrapColumn() > 0)
                view->setWrapColumn(std::max(1, rightmargin));
        }
    }
    if (flags & uiflag::Documents)
        UpdateAllDocuments(theprogram->volatileinfo->documents.get(), 1);
    if (flags & uiflag::FontsAndColours) {
        // An exception from applying a font ends only this step; the later parts of the update
        // still run.
        try {
            for (platform::EditView* view : views)
                ApplyEditViewFontAndColors(view, (flags & uiflag::ResetFonts) ? 3 : 1);
            ApplyEditViewFontAndColors(LMDResultsMessageEdit, 4);
        } catch (...) {
            // A font that cannot be applied ends only this step.
        }
    }
    if (flags & uiflag::LineHighlight) {
        ApplyLineColours();
        // After the line colours change, every document's line marks are redone and the menu
        // checks read again.
        UpdateAllDocuments(theprogram->volatileinfo->documents.get(), kUpdateAllLineMarks);
        UpdateMenuChecks();
    }
    if (flags & (uiflag::SingleClickButton | uiflag::SelectButton))
        UpdateResultsToolbarChecks();
    if (flags & uiflag::WindowBounds)
        SaveNormalWindowBounds();
    if (flags & uiflag::Shortcuts)
        ApplyTagsShortcuts();
    if (flags & uiflag::Menus) {
        // The menus are hidden or shown through their menu action, which takes them out of or puts
        // them into the menu bar.
        if (QMenu* m = actions->menu(QStringLiteral("DragAndDropMenu")))
            m->menuAction()->setVisible(ui.flags4 & view4::DragDropMenu);
        if (QMenu* m = actions->menu(QStringLiteral("TagsMenu")))
            m->menuAction()->setVisible(ui.flags4 & view4::TagsMenu);
    }
    if (flags & uiflag::TabControls) {
        // The tab controls draw in the system's colours; nothing to set again.
    }
    if (flags & uiflag::ResultsFont) {
        try {
            // An empty stored name keeps the page control's present family.
            const QString name = ui.resultswindowfontname.toQString();
            QFont font = ResultsPageControl->font();
            if (!name.isEmpty())
                font.setFamily(name);
            // One named family is set at 9 points and every other family at 8. The message view
            // then takes its font again in mode 4.
            const bool segoe = name.compare(QLatin1String("Segoe UI"), Qt::CaseInsensitive) == 0;
            font.setPointSize(segoe ? 9 : 8);
            ResultsPageControl->setFont(font);
            ApplyEditViewFontAndColors(LMDResultsMessageEdit, 4);
        } catch (...) {
        }
    }
    if (flags & uiflag::Docks) {
        // UnlockDocks makes bars movable whatever the lock setting; otherwise they move only while
        // unlocked.
        const bool movable = (flags & uiflag::UnlockDocks) || !(ui.flags4 & view4::LockToolbars);
        for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
            // A bar in no toolbar area keeps its movability; only docked bars are changed.
            if (toolBarArea(bar) != Qt::NoToolBarArea)
                bar->setMovable(movable);
            // Dragged, a bar is offered only the docks that take it.
            const bool editorbar = bar == actions->toolbar(QStringLiteral("EditorToolbarSPX")) ||
                                   bar == actions->toolbar(QStringLiteral("EditorViewToolbarSPX"));
            bar->setAllowedAreas(ToolBarAreasFor(editorbar ? DockedBar::EditorToolbar : DockedBar::Other));
        }
        for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
            dock->setAllowedAreas(DockWidgetAreasFor(dock == MessagePanelSPX ? DockedBar::MessagePanel : DockedBar::Other));
            // Docks can always be closed. Moving and floating are added only when unlocked.
            QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetClosable;
            if (movable)
                features |= QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
            dock->setFeatures(features);
        }
        // The menu bar's dragging follows the same lock as the bars and docks.
        menubardraggable = movable;
    }
    if (flags & uiflag::LiveSpelling)
        ApplyLiveSpelling();
    if (flags & uiflag::MessageButton)
        actions->SetChecked(QStringLiteral("ResultsWindowMsgWindowBtn"), ui.flags3 & view3::MessageWindow);
    if (flags & uiflag::Repaint)
        for (platform::EditView* view : views)
            if (view)
                view->repaintText();
    // Returns 0; no step reports a failure.
    return 0;
}

void TQuorinQEForm::UpdateMenuChecks()
{
    if (!theprogram)
        return;
    const interfaceclass& ui = Ui();
    const uint32_t f40 = ui.interfaceflags40;
    actions->SetChecked(QStringLiteral("ViewSplitView"), f40 & view40::SplitView);
    // Horizontal split is enabled only for a built action and only while split view is on, since
    // it has no meaning with one view.
    if (QAction* a = actions->action(QStringLiteral("ViewHorzSplit")))
        a->setEnabled(actions->IsBuilt(QStringLiteral("ViewHorzSplit")) && (f40 & view40::SplitView));
    if (QAction* a = actions->action(QStringLiteral("ViewHorzSplitBtn")))
        a->setEnabled(actions->IsBuilt(QStringLiteral("ViewHorzSplitBtn")) && (f40 & view40::SplitView));
    actions->SetChecked(QStringLiteral("ViewHorzSplit"), f40 & view40::HorizontalSplit);
    actions->SetChecked(QStringLiteral("ViewGutter"), f40 & view40::Gutter);
    actions->SetChecked(QStringLiteral("ViewLineNumbers"), f40 & view40::LineNumbers);
    // The bars of a hidden gutter cannot show: their items wait, greyed, with their settings.
    for (const char* bar : {"ViewLineNumbers", "ViewLineNumbersBtn", "ViewBookmarkGutter", "ViewFoldBar"})
        actions->SetEnabled(QString::fromLatin1(bar), f40 & view40::Gutter);
    actions->SetChecked(QStringLiteral("ViewFullScreen"), f40 & view40::FullScreen);
    actions->SetChecked(QStringLiteral("OptionsWordWrap"), f40 & view40::WordWrap);
    actions->SetChecked(QStringLiteral("ViewSymbols"), ui.flags2v45 & view2v45::SpecialSymbols);
    // The line-highlight check is read from the program configuration's word, not the interface
    // words.
    actions->SetChecked(QStringLiteral("LineHighlight"), theprogram->prgconfig->configflags40 & linemarkflag::MarkLines);
}

void TQuorinQEForm::MainViewSubmenuPopup()
{
    if (ProgramGone())
        return;
    const interfaceclass& ui = Ui();
    actions->SetChecked(QStringLiteral("ViewFullScreen"), ui.interfaceflags40 & view40::FullScreen);
    actions->SetChecked(QStringLiteral("ViewLinkInfoPanel"), ui.flags2v45 & view2v45::LinkInfoPanel);
    actions->SetChecked(QStringLiteral("ViewStatusBar"), ui.interfaceflags40 & view40::StatusBar);
    QTabBar* tabs = GetCurrentTabControl();
    // With no current tab control, the first one is used for the counts.
    if (!tabs)
        tabs = LMDTabControl1;
    // No tab control gives count 0 and index -1, which disables all four items.
    const int count = tabs ? tabs->count() : 0;
    const int index = tabs ? tabs->currentIndex() : -1;
    actions->SetEnabled(QStringLiteral("ViewNextDocument"), count > 1);
    actions->SetEnabled(QStringLiteral("ViewPreviousDocument"), count > 1);
    // Example: 3 tabs with the first one current: First Tab is disabled and Last Tab enabled. The
    // last one current gives the reverse.
    actions->SetEnabled(QStringLiteral("FirstTab"), count >= 2 && index > 0);
    actions->SetEnabled(QStringLiteral("LastTab"), count >= 2 && index < count - 1);
}

void TQuorinQEForm::ViewEditorSubmenuPopup()
{
    if (!theprogram)
        return;
    const interfaceclass& ui = Ui();
    const uint32_t f40 = ui.interfaceflags40;
    // The shared checks are refreshed first; the editor-only ones are set after.
    UpdateMenuChecks();
    actions->SetChecked(QStringLiteral("ViewBookmarkGutter"), ui.flags4 & view4::BookmarkBar);
    actions->SetChecked(QStringLiteral("ViewFoldBar"), ui.flags4 & view4::FoldBar);
    actions->SetChecked(QStringLiteral("ViewRightMargin"), f40 & view40::WrapRuler);
    actions->SetChecked(QStringLiteral("OptionsWrapAtMargin"), f40 & view40::WrapAtRuler);
    actions->SetChecked(QStringLiteral("ViewWrapBookmark"), ui.flags3 & view3::WrapSymbol);
    actions->SetChecked(QStringLiteral("ViewHorzRuler"), ui.flags3 & view3::HorizontalRuler);
    actions->SetChecked(QStringLiteral("ViewVertRuler"), ui.flags3 & view3::VerticalRuler);
}

void TQuorinQEForm::ViewToolbarsPopup()
{
    if (!theprogram)
        return;
    const interfaceclass& ui = Ui();
    actions->SetChecked(QStringLiteral("ViewToolbarsEditor"), ui.flags2v45 & view2v45::EditorToolbar);
    actions->SetChecked(QStringLiteral("ViewToolbarsFile"), ui.flags3 & view3::FileToolbar);
    actions->SetChecked(QStringLiteral("ViewToolbarsMain"), ui.interfaceflags40 & view40::MainToolbar);
    actions->SetChecked(QStringLiteral("ViewToolbarsLargeIcons"), ui.flags3 & view3::LargeIcons);
    actions->SetChecked(QStringLiteral("ViewToolbarsLockToolbars"), ui.flags4 & view4::LockToolbars);
}

void TQuorinQEForm::ViewMenusPopup()
{
    if (!theprogram)
        return;
    actions->SetChecked(QStringLiteral("ViewMenusDragAndDrop"), Ui().flags4 & view4::DragDropMenu);
    actions->SetChecked(QStringLiteral("ViewMenusTag"), Ui().flags4 & view4::TagsMenu);
}

void TQuorinQEForm::ViewWindowsPopup()
{
    if (!theprogram)
        return;
    actions->SetChecked(QStringLiteral("ViewMessage"), Ui().flags3 & view3::MessageWindow);
    actions->SetChecked(QStringLiteral("ViewResults"), Ui().interfaceflags40 & view40::Results);
}

// --- toggles -----------------------------------------------------------------------------------------------

void TQuorinQEForm::RunViewToggle(const QString& handler)
{
    if (!theprogram)
        return;
    for (const ViewToggle& t : kToggles) {
        // A linear search by handler name. A name not in the table changes nothing.
        if (handler != QLatin1String(t.handler))
            continue;
        // A toggle that waits for start-up returns before touching its bit, so nothing is left
        // half applied.
        if (t.afterstartup && !StartupComplete())
            return;
        uint32_t& word = WordOf(t.word);
        switch (t.change) {
        case Change::Flip: word ^= t.bit; break;
        case Change::Set: word |= t.bit; break;
        case Change::Clear: word &= ~t.bit; break;
        }
        switch (t.then) {
        case Then::EditViews: ApplyViewOptions(viewflag::EditViewsOnly); break;
        case Then::View: ApplyViewOptions(0); break;
        // The Interface entries pass their own uiflag bits, so only that part of the interface is
        // redone.
        case Then::Interface: UpdateInterface(t.interfaceflags); break;
        }
        return;
    }
}

void TQuorinQEForm::ViewFullScreenClick()
{
    if (!StartupComplete())
        return;
    Ui().interfaceflags40 ^= view40::FullScreen;
    ApplyViewOptions(0);
    // The window state change may take focus from the edit view; it is given back afterwards.
    SafeSetActiveControl(this, activeview.data());
}

void TQuorinQEForm::ViewResultsClick()
{
    if (!StartupComplete())
        return;
    Ui().interfaceflags40 ^= view40::Results;
    ApplyViewOptions(0);
    // The current document refreshes its results view after the panel has been shown or hidden.
    if (fileinfoclass* document = GetCurrentDocument())
        document->UpdateResultsView(0);
}

void TQuorinQEForm::HideResultsWindowClick()
{
    if (!StartupComplete())
        return;
    Ui().interfaceflags40 &= ~view40::Results;
    ApplyViewOptions(0);
    // Hiding the results pane returns focus to the active edit view.
    SafeSetFocus(activeview.data());
}

// --- New from Template -------------------------------------------------------------------------------------

namespace {

// The names of a folder's "*.txt" files without the ending, in order without regard to case.
QStringList TemplateNames(const QString& folder)
{
    QStringList names;
    // An empty path would make QDir list the working directory, so it gives no names instead.
    if (folder.isEmpty())
        return names;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Readable))
        if (info.fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            names << info.fileName().chopped(4);
    // A separator's name ("Name-") takes its place by the name before its "-".
    const auto key = [](const QString& name) { return name.endsWith(u'-') ? name.chopped(1) : name; };
    // A stable sort: names that compare equal without regard to case keep the order the folder
    // listing gave them.
    std::stable_sort(names.begin(), names.end(), [&key](const QString& a, const QString& b) {
        return key(a).compare(key(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

// The template's own file: the name and its ending as the folder has them ("A.TXT" too).
QString TemplatePath(const QString& folder, const QString& name)
{
    // The lowercase ending is tried first, as the most common one.
    const QString exact = folder + u'/' + name + QStringLiteral(".txt");
    if (QFileInfo::exists(exact))
        return exact;
    // The name must match in case and the whole file name must be exactly the name plus four
    // characters. Only the ending's case may differ.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
        if (info.fileName().size() == name.size() + 4 && info.fileName().startsWith(name) &&
            info.fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            return info.filePath();
    // If nothing matches, the lowercase path is returned even though no such file exists.
    return exact;
}

} // namespace

void TQuorinQEForm::BuildTemplateMenu()
{
    QMenu* menu = actions->menu(QStringLiteral("FileNewFromTemplate"));
    if (!menu)
        return;
    // Earlier items are removed, so a rebuild does not repeat them.
    menu->clear();
    QAction* blank = menu->addAction(QStringLiteral("Blank Document"));
    blank->setObjectName(QStringLiteral("FileNewFromTemplateBlank"));
    // The Blank item copies New's icon, tip and enabled state as they are now, and triggers New.
    // Without a New action it stays inert.
    if (QAction* fileNew = actions->action(QStringLiteral("FileNew"))) {
        blank->setIcon(fileNew->icon());
        blank->setStatusTip(fileNew->statusTip());
        blank->setEnabled(fileNew->isEnabled());
        connect(blank, &QAction::triggered, fileNew, &QAction::trigger);
    }
    menu->addSeparator();
    const volatileclass& v = *theprogram->volatileinfo;
    // User templates come before the shipped ones. A separator follows a group only when it had
    // items.
    const QStringList user = TemplateNames(v.usertemplatesfolder.toQString());
    BuildTemplateMenuItems(user, 1);
    if (!user.isEmpty())
        menu->addSeparator();
    const QStringList shipped = TemplateNames(v.templatesfolder.toQString());
    BuildTemplateMenuItems(shipped, 0);
    if (!shipped.isEmpty())
        menu->addSeparator();
    QAction* refresh = menu->addAction(QStringLiteral("Refresh"));
    refresh->setObjectName(QStringLiteral("FileNewFromTemplateRefresh"));
    refresh->setStatusTip(QStringLiteral("Refresh new document templates to update for newly added templates."));
    // Refresh is enabled only when a refresh callback is set; the lambda tests it again when
    // triggered.
    refresh->setEnabled(bool(refreshtemplates));
    connect(refresh, &QAction::triggered, this, [this] {
        if (refreshtemplates)
            refreshtemplates();
    });
    QAction* help = menu->addAction(QStringLiteral("Quick Help"));
    help->setObjectName(QStringLiteral("FileNewFromTemplateQuickHelp"));
    help->setStatusTip(QStringLiteral("Help about editing and adding new document templates."));
    help->setEnabled(bool(templatequickhelp));
    connect(help, &QAction::triggered, this, [this] {
        if (templatequickhelp)
            templatequickhelp();
    });
    // Marks the menu as built, so UpdateInterface(TemplateMenu) on later openings does not build
    // it again.
    theprogram->volatileinfo->stateflags |= stateflag::TemplateMenuBuilt;
}

// Bit 1 of flags marks user templates, which read their path from the user folder and pass tag 1.
// The result is always 0.
int TQuorinQEForm::BuildTemplateMenuItems(const QStringList& names, int flags)
{
    QMenu* menu = actions->menu(QStringLiteral("FileNewFromTemplate"));
    if (!menu)
        return 0;
    const int usertemplate = (flags & 1) ? 1 : 0;
    for (const QString& name : names) {
        // A name ending in "-" becomes a separator in the list's order, not an item.
        if (name.endsWith(u'-')) {
            menu->addSeparator();
            continue;
        }
        // A "&" of a file name is a character of the name, not an accelerator.
        QString caption = name;
        // Example: "Q&A" becomes "Q&&A", which the menu shows as "Q&A" with no shortcut letter.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = menu->addAction(caption);
        item->setIcon(menu->menuAction()->icon());
        const volatileclass& v = *theprogram->volatileinfo;
        // The path is found once, as the menu is built. A file renamed later keeps its old path
        // until the menu is refreshed.
        const QString path = TemplatePath((usertemplate ? v.usertemplatesfolder : v.templatesfolder).toQString(), name);
        item->setData(path);
        item->setProperty("templatetag", usertemplate);
        item->setStatusTip(QStringLiteral("New document using \"%1.txt\" as a template.").arg(name));
        item->setEnabled(bool(newfromtemplate));
        // Path and tag are captured by value. The callback is tested again on triggering, since it
        // may have been cleared since the menu was built.
        connect(item, &QAction::triggered, this, [this, path, usertemplate] {
            if (newfromtemplate)
                newfromtemplate(path, usertemplate);
        });
    }
    return 0;
}

// --- connections -------------------------------------------------------------------------------------------

void TQuorinQEForm::ConnectFrameCommands()
{
    // Every table entry with a command is connected. Its handler name is captured by value and
    // looked up again in RunViewToggle on each trigger.
    for (const ViewToggle& t : kToggles) {
        if (!t.item)
            continue;
        const QString handler = QString::fromLatin1(t.handler);
        actions->Connect(QString::fromLatin1(t.item), [this, handler] { RunViewToggle(handler); });
    }
    // Shows all three toolbars at once. Both Editor bars follow the single EditorToolbar bit.
    actions->Connect(QStringLiteral("ViewToolbarsAll"), [this] {
        if (!theprogram)
            return;
        Ui().flags2v45 |= view2v45::EditorToolbar;
        Ui().flags3 |= view3::FileToolbar;
        Ui().interfaceflags40 |= view40::MainToolbar;
        ApplyViewOptions(0);
    });
    actions->Connect(QStringLiteral("ViewToolbarsNone"), [this] {
        if (!theprogram)
            return;
        Ui().flags2v45 &= ~view2v45::EditorToolbar;
        Ui().flags3 &= ~view3::FileToolbar;
        Ui().interfaceflags40 &= ~view40::MainToolbar;
        ApplyViewOptions(0);
    });
    actions->Connect(QStringLiteral("ViewAllGutterBars"), [this] {
        if (!theprogram)
            return;
        // The three gutter bars are set, but the gutter bit itself is not, so they show only while
        // the gutter is on.
        Ui().flags4 |= view4::BookmarkBar | view4::FoldBar;
        Ui().interfaceflags40 |= view40::LineNumbers;
        ApplyViewOptions(viewflag::EditViewsOnly);
    });
    // Word wrap and wrapping at the right margin line; margin wrapping needs word wrap.
    actions->Connect(QStringLiteral("OptionsWordWrap"), [this] {
        if (!StartupComplete())
            return;
        Ui().interfaceflags40 ^= view40::WordWrap;
        // Checks are updated first: ApplyViewOptions(0) returns before its own check update when
        // minimized or when no layout is pending.
        UpdateMenuChecks();
        ApplyViewOptions(0);
    });
    actions->Connect(QStringLiteral("OptionsWrapAtMargin"), [this] {
        if (!StartupComplete())
            return;
        uint32_t& f40 = Ui().interfaceflags40;
        f40 ^= view40::WrapAtRuler;
        // Turning margin wrapping on also turns word wrap on. Turning it off leaves word wrap as
        // it was.
        if ((f40 & view40::WrapAtRuler) && !(f40 & view40::WordWrap)) {
            f40 |= view40::WordWrap;
            ShowStatusMessage(QStringLiteral("Turning on word wrap too."), 0);
        }
        UpdateMenuChecks();
        ApplyViewOptions(0);
    });
    actions->Connect(QStringLiteral("ViewFullScreen"), [this] { ViewFullScreenClick(); });
    actions->Connect(QStringLiteral("ViewResults"), [this] { ViewResultsClick(); });
    actions->Connect(QStringLiteral("RefreshMainWindow"), [this] { repaint(); });
    // The line-highlight toggle is the validation commands' (it also recolours the message lines).

    const auto popup = [this](const char* name, void (TQuorinQEForm::*handler)()) {
        if (QMenu* m = actions->menu(QString::fromLatin1(name)))
            connect(m, &QMenu::aboutToShow, this, handler);
    };
    popup("MainViewSubmenu", &TQuorinQEForm::MainViewSubmenuPopup);
    popup("ViewEditorSubmenu", &TQuorinQEForm::ViewEditorSubmenuPopup);
    popup("ViewToolbars", &TQuorinQEForm::ViewToolbarsPopup);
    popup("ViewMenus", &TQuorinQEForm::ViewMenusPopup);
    popup("ViewWindows", &TQuorinQEForm::ViewWindowsPopup);
    // The New from Template submenu is made when it first opens (and again after a refresh).
    if (QMenu* m = actions->menu(QStringLiteral("FileNewFromTemplate")))
        connect(m, &QMenu::aboutToShow, this, [this] { UpdateInterface(uiflag::TemplateMenu); });

    // Split view: the share follows the splitter and survives resizing.
    connect(LMDEditsSplitter, &QSplitter::splitterMoved, this, [this] { LMDEditsSplitterMoved(); });
    // FrameEventFilter handles the resize events of the splitter and the close events of the
    // message panel from these two objects.
    LMDEditsSplitter->installEventFilter(this);
    MessagePanelSPX->installEventFilter(this);

    // A toolbar hidden by the user (its toggle in the window's toolbar menu) keeps its bit in step.
    const auto closed = [this](const char* name, Word word, uint32_t bit) {
        QToolBar* bar = actions->toolbar(QString::fromLatin1(name));
        if (!bar)
            return;
        connect(bar->toggleViewAction(), &QAction::triggered, this, [this, bar, word, bit] {
            if (!theprogram)
                return;
            uint32_t& w = WordOf(word);
            // The bar's visibility after the toggle decides the bit. Both Editor bars share one
            // bit, so hiding either hides the other through ApplyViewOptions.
            w = bar->isVisibleTo(this) ? (w | bit) : (w & ~bit);
            ApplyViewOptions(0);
        });
    };
    closed("MainToolbarSPX", Word::F40, view40::MainToolbar);
    closed("FileToolbarSPX", Word::F3, view3::FileToolbar);
    closed("EditorToolbarSPX", Word::F2v45, view2v45::EditorToolbar);
    closed("EditorViewToolbarSPX", Word::F2v45, view2v45::EditorToolbar);

    ConnectFrameHelpAndDocks(this);
}

bool TQuorinQEForm::FrameEventFilter(QObject* watched, QEvent* event)
{
    // Each resize of the splitter reapplies the stored share, so it lasts through window resizing.
    // Returning false lets the splitter handle the resize itself.
    if (watched == LMDEditsSplitter && event->type() == QEvent::Resize) {
        ApplySplitRatio();
        return false;
    }
    // The close event is not consumed. The check is queued so it runs after the close has finished
    // and reads the panel's final hidden state.
    if (watched == MessagePanelSPX && event->type() == QEvent::Close && !ProgramGone()) {
        // Closed by its own close button: the panel may always close; the bit follows once it is hidden.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!theprogram || !MessagePanelSPX)
                    return;
                uint32_t& f3 = Ui().flags3;
                // The bit follows the panel's real state: if the close did not hide the panel, the
                // bit stays set.
                f3 = MessagePanelSPX->isHidden() ? (f3 & ~view3::MessageWindow) : (f3 | view3::MessageWindow);
                ApplyViewOptions(0);
            },
            Qt::QueuedConnection);
    }
    return false;
}
