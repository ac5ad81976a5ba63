// Hiding the items of features this edition does not offer.
#include "UnavailableItems.h"

#include <QAction>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace {

// The main window's group 1 items are hidden in this order. Each name goes through the owner's
// lookup, and a name the window lacks gives null, which HideItem ignores.
const QStringList kMainWindowItems = {
    QStringLiteral("ToolsBatchWizard"),
    QStringLiteral("ToolsBatchWizardSep"),
    QStringLiteral("ToolsValidateWithBatchWizard"),
    QStringLiteral("ToolsValidateAllWithBatchWizard"),
    QStringLiteral("ToolsBatchWizardSep2"),
    QStringLiteral("ViewEditorMainTabs"),
    QStringLiteral("ViewLinkInfoPanel"),
    QStringLiteral("ViewWebBrowser"),
    QStringLiteral("ViewNextResultsPage"),
    QStringLiteral("ViewPreviousResultsPage"),
    QStringLiteral("ViewNextPreviousResultsPageSep"),
    QStringLiteral("ViewOpenDocuments"),
    QStringLiteral("ViewWindowsResultsWindowTabs"),
    QStringLiteral("ViewStructure"),
    QStringLiteral("TBXSeparatorItem12"),
    QStringLiteral("ResultsPopupTabs"),
    QStringLiteral("OptionsOfflineMode"),
    QStringLiteral("OptionsHTMLConfigurationEditor"),
    QStringLiteral("SettingsMakeDefaultEditor"),
    QStringLiteral("OptionsBeginnerMode"),
    QStringLiteral("OptionsEditConfigurationFiles"),
    QStringLiteral("OptionsEditConfigurationFilesSep"),
    QStringLiteral("LinksSupport"),
    QStringLiteral("EditorPopupValidateWithWizard"),
    QStringLiteral("ResultsPopupValidateWithWizard"),
    QStringLiteral("ResultsPopupLinks"),
    QStringLiteral("ResultsPopupLinksSep"),
    QStringLiteral("ResultsPopupOptions"),
    QStringLiteral("ResultsPopupOptionsSeparatorItem"),
    // The engine here has no HTML Tidy tool: the Format and Fix button would only run another tool.
    QStringLiteral("TidyBtn"),
    // The browser's view-source editor: no desktop here has one to set.
    QStringLiteral("SettingsMakeSourceViewer"),
    QStringLiteral("RestoreSourceViewerinInternetExplorer1"),
};
// Group 2 is read by position, not by name: index 0 must stay the page control, 1 the message page
// and 2 the button that is hidden outright. If the order changes, ReduceResultsToMessages casts
// the wrong objects.
const QStringList kResultsItems = {
    QStringLiteral("ResultsPageControl"),
    QStringLiteral("MessagesSheet"),
    QStringLiteral("ResultsWindowShowToolTips"),
};
const QStringList kShellItems = {
    QStringLiteral("ViewShell1Btn"),
    QStringLiteral("TBSeparatorItem12"),
    QStringLiteral("ViewBrowserBtn"),
};
const QStringList kDragDropItems = {
    QStringLiteral("DragDropBatchWizard"),
    QStringLiteral("DragDropBatchWizardSep"),
    QStringLiteral("DragDropHTMLConfigurationEditor"),
};

// Each name is looked up and hidden on its own, so a missing name skips only that one item.
void HideAll(const ItemLookup& lookup, const QStringList& names)
{
    for (const QString& name : names)
        HideItem(lookup(name));
}

// The message page becomes the results window's only page: it is made the current page and the tab row
// goes, so no other page can be chosen. Hiding the tab alone would hide the page with it.
void ReduceResultsToMessages(const ItemLookup& lookup)
{
    auto* pages = qobject_cast<QTabWidget*>(lookup(kResultsItems[0]));
    auto* sheet = qobject_cast<QWidget*>(lookup(kResultsItems[1]));
    // The page is enabled first, so the one page left can be used even if it had been disabled.
    if (sheet)
        sheet->setEnabled(true);
    // If either object is missing or of another type, or the sheet is not one of the control's
    // pages, the pages stay as they are; the tooltip button below is hidden all the same.
    if (pages && sheet && pages->indexOf(sheet) >= 0) {
        pages->setCurrentWidget(sheet);
        pages->tabBar()->hide();
    }
    HideItem(lookup(kResultsItems[2]));
}

// The root itself is matched before its children. findChild searches all descendants and returns
// the first object with that name, so when two items share a name only one of them is hidden.
QObject* FindByName(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    return root->findChild<QObject*>(name);
}

}  // namespace

const QStringList& UnavailableItemNames(int group)
{
    // Returned for any value that is not exactly one group bit: for example 1 | 2 = 3 matches no
    // case and gives this empty list.
    static const QStringList none;
    switch (group) {
    case unavailablegroup::MainWindow: return kMainWindowItems;
    case unavailablegroup::ResultsMessagesOnly: return kResultsItems;
    case unavailablegroup::ShellButtons: return kShellItems;
    case unavailablegroup::DragDropWindow: return kDragDropItems;
    default: return none;
    }
}

UnavailableItemOwners OwnersByObjectName(QObject* mainwindow, QObject* dragdropwindow)
{
    UnavailableItemOwners owners;
    // The lambda holds the root pointer itself, so the lookup is valid only while that window
    // exists.
    if (mainwindow)
        owners.mainwindow = [mainwindow](const QString& name) { return FindByName(mainwindow, name); };
    if (dragdropwindow)
        owners.dragdropwindow = [dragdropwindow](const QString& name) { return FindByName(dragdropwindow, name); };
    return owners;
}

void HideItem(QObject* item)
{
    // An action is tried first. Any other QObject, and null (qobject_cast of null gives null), is
    // left alone.
    if (auto* action = qobject_cast<QAction*>(item)) {
        action->setEnabled(false);
        action->setVisible(false);
    } else if (auto* widget = qobject_cast<QWidget*>(item)) {
        widget->setEnabled(false);
        widget->setVisible(false);
    }
}

int HideUnavailableItems(int groups, const UnavailableItemOwners& owners)
{
    // Groups 1, 2 and 8 all ask the main window, so they are skipped together when it has no
    // lookup. With 1 | 2 | 8 = 0xB the three steps run in this order, and the drop window is
    // untouched because bit 0x20 is clear.
    if (owners.mainwindow) {
        if (groups & unavailablegroup::MainWindow)
            HideAll(owners.mainwindow, kMainWindowItems);
        if (groups & unavailablegroup::ResultsMessagesOnly)
            ReduceResultsToMessages(owners.mainwindow);
        if (groups & unavailablegroup::ShellButtons)
            HideAll(owners.mainwindow, kShellItems);
    }
    if ((groups & unavailablegroup::DragDropWindow) && owners.dragdropwindow)
        HideAll(owners.dragdropwindow, kDragDropItems);
    return 0;
}
