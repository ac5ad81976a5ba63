// The rest of the main window's frame: which dock takes which bar and how big a newly docked panel is, the
// toolbar layout loaded and saved with the window (every toolbar and dock of the window, the inserters'
// too, by its object name), the dock popup's drag switch, and the help and link commands, which all go
// through the engine's help export.
#include "QuorinQEForm.h"

#include "FrameFlags.h"
#include "Htmlquick.h"
#include "KvexRegistryExW.h"
#include "Options.h"
#include "msginfoclass.h"

#include <AddressSetting.h>

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

namespace {

const char16_t* const kInterfaceKey = u"Software\\Orvane\\Tagsmith Lite v6\\Editor\\Interface";
const char16_t* const kToolbarLayoutValue = u"ToolbarLayoutQt";
// The layout's version: a layout saved by another arrangement of the window is not put back.
// 2: the Editor bar in two halves (a layout of the one bar would leave the second half out of place).
constexpr int kToolbarLayoutVersion = 2;

// The addresses the link commands open: each is a setting of the settings key with a default.
struct LinkCommand {
    const char* item;
    const char16_t* setting;
    const char16_t* address;
};

constexpr LinkCommand kLinks[] = {
    {"HelpOnline", u"OnlineHelpAddress", u"https://www.orvane.com/tagsmith/lite/9.0/help/"},
    {"LinksSupport", u"SupportPageAddress", u"https://www.orvane.com/support/"},
    {"LinksRecommendedResources", u"RecommendedResourcesAddress", u"https://www.orvane.com/resources/"},
    {"LinksInternetContentRatingAssociation", u"ContentRatingAddress", u"https://www.icra.org/?source=tagsmith"},
    {"LinksWorldWideWebConsortium", u"W3CAddress", u"https://www.w3.org/"},
    {"LinksSpecsCSS1", u"CSS1Address", u"https://www.w3.org/TR/CSS1/"},
    {"LinksSpecsCSS21", u"CSS21Address", u"https://www.w3.org/TR/CSS21/"},
    {"LinksSpecsHTML401", u"HTML401Address", u"https://www.w3.org/TR/html401/"},
    {"LinksSpecsXHTML10", u"XHTML10Address", u"https://www.w3.org/TR/xhtml1/"},
    {"LinksSpecsXHTML11", u"XHTML11Address", u"https://www.w3.org/TR/xhtml11/"},
    {"LinksSection508Accessibility", u"Section508Address", u"https://www.section508.gov/?source=tagsmith"},
    {"LinksWCAG", u"WCAGAddress", u"https://www.w3.org/TR/WCAG10/"},
};

// The reference page's query names the product: "Quorin", the edition and the version, written together.
QString ReferenceAddress()
{
    const QString version = QStringLiteral("Quorin") + QStringLiteral(" LITE").trimmed() + QStringLiteral("90301");
    return AddressSetting(u"ReferenceAddress", u"https://www.orvane.com/reference/") +
           QStringLiteral("?source=tagsmith&v=") + version;
}

} // namespace

bool DockAccepts(DockSite site, DockedBar bar)
{
    switch (site) {
    case DockSite::MenuBar:
    case DockSite::EditorsLeftRight: return true;
    case DockSite::EditorToolbar: return bar == DockedBar::EditorToolbar;
    case DockSite::EditorsTopBottom: return bar != DockedBar::Shell;
    case DockSite::BesideResults: return bar == DockedBar::MessagePanel;
    }
    return false;
}

Qt::ToolBarAreas ToolBarAreasFor(DockedBar bar)
{
    Qt::ToolBarAreas areas;
    if (DockAccepts(DockSite::MenuBar, bar))
        areas |= Qt::TopToolBarArea;
    if (DockAccepts(DockSite::EditorsTopBottom, bar))
        areas |= Qt::BottomToolBarArea;
    if (DockAccepts(DockSite::EditorsLeftRight, bar))
        areas |= Qt::LeftToolBarArea | Qt::RightToolBarArea;
    return areas;
}

Qt::DockWidgetAreas DockWidgetAreasFor(DockedBar bar)
{
    Qt::DockWidgetAreas areas;
    if (DockAccepts(DockSite::EditorsTopBottom, bar))
        areas |= Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea;
    if (DockAccepts(DockSite::EditorsLeftRight, bar))
        areas |= Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea;
    return areas;
}

int DefaultDockedSize(DockSite site, DockedBar bar, int area)
{
    if (area <= 0)
        return 0;
    switch (site) {
    case DockSite::MenuBar: return int(area * 0.25);
    case DockSite::EditorToolbar: return 0;
    case DockSite::EditorsTopBottom: {
        const double share = bar == DockedBar::WebBrowser ? 0.5 : bar == DockedBar::MessagePanel ? 0.15 : 0.25;
        int size = int(area * share);
        if (area >= 200)
            size = std::max(size, 100);
        return size;
    }
    case DockSite::EditorsLeftRight: return int(area * (bar == DockedBar::WebBrowser ? 0.5 : 0.25));
    case DockSite::BesideResults: return int(area * 0.25);
    }
    return 0;
}

// --- toolbar layout ----------------------------------------------------------------------------------------

void TQuorinQEForm::LoadToolbarLayout(int flags)
{
    UpdateInterface(uiflag::Docks | uiflag::UnlockDocks);
    StrStoreW text;
    if (ReadRegistryText(kToolbarLayoutValue, text, false, platform::HKEY_CURRENT_USER, kInterfaceKey)) {
        const QByteArray state = QByteArray::fromBase64(text.toQString().toLatin1());
        // A damaged or foreign layout leaves the window as it is built.
        if (!state.isEmpty())
            layoutrestored = restoreState(state, kToolbarLayoutVersion);
    }
    // The menu bar is not part of the layout; whatever was put back, it stays.
    menuBar()->show();
    KeepFloatingToolbarsAbove(false);
    if (!(flags & layoutflag::KeepDocksUnlocked))
        UpdateInterface(uiflag::Docks);
}

void TQuorinQEForm::SaveToolbarLayout(int flags)
{
    UpdateInterface(uiflag::Docks | uiflag::UnlockDocks);
    const QString text = QString::fromLatin1(saveState(kToolbarLayoutVersion).toBase64());
    const std::u16string wide = text.toStdU16String();
    WriteRegistryText(kToolbarLayoutValue, wide.c_str(), platform::HKEY_CURRENT_USER, kInterfaceKey);
    if (!(flags & layoutflag::KeepDocksUnlocked))
        UpdateInterface(uiflag::Docks);
}

void TQuorinQEForm::KeepFloatingToolbarsAbove(bool mapagain)
{
    // A floating toolbar put back by the layout before the main window was on the screen was mapped tied
    // to no window of it (the tie names a window only once that window exists), and the window manager
    // put the main window over it. Tied and mapped again once the main window is there, it stays above.
    QWindow* own = windowHandle();
    if (!own || !isVisible())
        return;
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isFloating() || bar->isHidden())
            continue;
        QWindow* floating = bar->windowHandle();
        if (!floating || (floating->transientParent() == own && !mapagain))
            continue;
        floating->setTransientParent(own);
        bar->hide();
        bar->show();
    }
}

void TQuorinQEForm::SetMenuBarDragging(bool allowed)
{
    // The menu bar itself never moves here; the switch stands for the bars docked beside it.
    menubardraggable = allowed;
    for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (toolBarArea(bar) != Qt::NoToolBarArea)
            bar->setMovable(allowed);
}

// --- help and links ----------------------------------------------------------------------------------------

int TQuorinQEForm::OpenHelpTopic(const char16_t* topic)
{
    if (!engine::QuorinDisplayHelpW || !topic)
        return -1;
    return engine::QuorinDisplayHelpW(EngineOwner(this), quorinid::kHelpTopic, topic, 0);
}

int TQuorinQEForm::OpenHelpAddress(const QString& address)
{
    if (!engine::QuorinDisplayHelpW || address.isEmpty())
        return -1;
    const std::u16string wide = address.toStdU16String();
    return engine::QuorinDisplayHelpW(EngineOwner(this), quorinid::kHelpOpenAddress, wide.c_str(), 0);
}

namespace {
void ConnectHelp(TQuorinQEForm* form)
{
    ActionSet* actions = form->actions;
    const auto topic = [form](const char16_t* name) { return [form, name] { form->OpenHelpTopic(name); }; };
    actions->Connect(QStringLiteral("HelpContents"), topic(helptopic::GettingStarted));
    actions->Connect(QStringLiteral("HelpGettingStarted"), topic(helptopic::GettingStarted));
    actions->Connect(QStringLiteral("ToolsHelp"), topic(helptopic::Tools));
    actions->Connect(QStringLiteral("TidyHelpBtn"), topic(helptopic::HtmlTidyTool));
    actions->Connect(QStringLiteral("HelpStartupTips"), [form] { form->ShowStartupTips(1); });
    actions->Connect(QStringLiteral("LinksQuorinHome"), [form] { form->OpenHelpAddress(MakerHomeAddress()); });
    actions->Connect(QStringLiteral("LinksReference"), [form] { form->OpenHelpAddress(ReferenceAddress()); });
    for (const LinkCommand& link : kLinks) {
        const char16_t* setting = link.setting;
        const char16_t* address = link.address;
        actions->Connect(QString::fromLatin1(link.item),
                         [form, setting, address] { form->OpenHelpAddress(AddressSetting(setting, address)); });
    }
}
} // namespace

void ConnectFrameHelpAndDocks(TQuorinQEForm* form)
{
    ConnectHelp(form);

    // The dock popup (the window's own menu of its bars): its drag switch for the bars beside the menu.
    QMenu* popup = form->findChild<QMenu*>(QStringLiteral("DockPopupMenu"));
    if (!popup) {
        popup = new QMenu(form);
        popup->setObjectName(QStringLiteral("DockPopupMenu"));
        QAction* allow = popup->addAction(QStringLiteral("Allow Drag"));
        allow->setObjectName(QStringLiteral("DockPopupAllowDrag"));
        QObject::connect(allow, &QAction::triggered, form, [form] { form->SetMenuBarDragging(true); });
        QAction* disallow = popup->addAction(QStringLiteral("Disallow Drag"));
        disallow->setObjectName(QStringLiteral("DockPopupDisallowDrag"));
        QObject::connect(disallow, &QAction::triggered, form, [form] { form->SetMenuBarDragging(false); });
    }
    form->menuBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(form->menuBar(), &QWidget::customContextMenuRequested, form,
                     [form, popup](const QPoint& at) { popup->popup(form->menuBar()->mapToGlobal(at)); });

    // A message panel newly docked takes its default share of the area it joins.
    QDockWidget* panel = form->MessagePanelSPX;
    QObject::connect(panel, &QDockWidget::dockLocationChanged, form, [form, panel](Qt::DockWidgetArea area) {
        // Measured once the window has laid the panel out beside (or above) the editors.
        QMetaObject::invokeMethod(
            form,
            [form, panel, area] {
                if (!panel->isVisible() || panel->isFloating() || form->dockWidgetArea(panel) != area)
                    return;
                QWidget* editors = form->EditorsAndWBPanel;
                if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea) {
                    const int size = DefaultDockedSize(DockSite::EditorsTopBottom, DockedBar::MessagePanel,
                                                       editors->height() + panel->height());
                    form->resizeDocks({panel}, {size}, Qt::Vertical);
                } else if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
                    const int size = DefaultDockedSize(DockSite::EditorsLeftRight, DockedBar::MessagePanel,
                                                       editors->width() + panel->width());
                    form->resizeDocks({panel}, {size}, Qt::Horizontal);
                }
            },
            Qt::QueuedConnection);
    });
}
