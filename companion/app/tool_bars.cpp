// The tool bars of mirex2's window. Qt's own tool-bar areas stand in for the container: the five bars
// share the top area in rows, the document bar stands on the left. Qt lays out and draws them (the
// platform's look); a bar's length is what its shown buttons take. Each button is a tool button of its
// own pointing to the window's action, so hiding a button (the layout file) never hides the command
// in the menus.
#include "tool_bars.h"

#include "ini_file.h"
#include "main_form.h"
#include "settings.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace mirex {

namespace {

// clang-format off
constexpr TToolButtonRow kButtons[] = {
    {"ToolbarEdit", "edtUndo", "Cofnij"},
    {"ToolbarEdit", "edtRedo", "Ponów"},
    {"ToolbarEdit", nullptr, nullptr},
    {"ToolbarEdit", "edtCut", "Wytnij"},
    {"ToolbarEdit", "edtCopy", "Kopiuj"},
    {"ToolbarEdit", "edtPaste", "Wklej"},
    {"ToolbarEdit", nullptr, nullptr},
    {"ToolbarEdit", "srSearch", "Znajdź"},
    {"ToolbarEdit", "srSearchAndReplace", "Zastąp"},
    {"ToolbarEdit", "srGoTo", "Idź do"},
    {"ToolbarEdit", nullptr, nullptr},
    {"ToolbarEdit", "commComment", "Komentarz"},
    {"ToolbarEdit", "usAddIndent", "→|"},
    {"ToolbarEdit", "usDelIndent", "|←"},
    {"ToolbarEdit", "usWordWrap", "Zawijaj"},

    {"ToolbarFormat", "mkBold", "B"},
    {"ToolbarFormat", "mkStrong", "S"},
    {"ToolbarFormat", "mkItalic", "I"},
    {"ToolbarFormat", "mkEmphasis", "Em"},
    {"ToolbarFormat", "mkSup", "x²"},
    {"ToolbarFormat", "mkSub", "x₂"},
    {"ToolbarFormat", nullptr, nullptr},
    {"ToolbarFormat", "mkHead1", "H1"},
    {"ToolbarFormat", "mkHead2", "H2"},
    {"ToolbarFormat", "mkHead3", "H3"},
    {"ToolbarFormat", "mkHead4", "H4"},
    {"ToolbarFormat", "mkHead5", "H5"},
    {"ToolbarFormat", "mkHead6", "H6"},
    {"ToolbarFormat", nullptr, nullptr},
    {"ToolbarFormat", "mkPara", "P"},
    {"ToolbarFormat", "mkDiv", "Div"},
    {"ToolbarFormat", "mkSpan", "Span"},
    {"ToolbarFormat", "mkPre", "Pre"},
    {"ToolbarFormat", "mkBlockquote", "Cytat"},
    {"ToolbarFormat", nullptr, nullptr},
    {"ToolbarFormat", "insBR", "BR"},
    {"ToolbarFormat", "entNBSP", "&&nbsp;"},

    {"ToolbarInsert", "insAnchor", "Kotwica"},
    {"ToolbarInsert", "insLink", "Odnośnik"},
    {"ToolbarInsert", "insGraph", "Obraz"},
    {"ToolbarInsert", "insColor", "Kolor"},
    {"ToolbarInsert", nullptr, nullptr},
    {"ToolbarInsert", "insUL", "UL"},
    {"ToolbarInsert", "insOL", "OL"},
    {"ToolbarInsert", "insListItem", "LI"},
    {"ToolbarInsert", nullptr, nullptr},
    {"ToolbarInsert", "tabTable", "Tabela"},
    {"ToolbarInsert", "tabImportTable", "Tabela..."},
    {"ToolbarInsert", "tabRow", "TR"},
    {"ToolbarInsert", "tabTD", "TD"},
    {"ToolbarInsert", "tabTH", "TH"},
    {"ToolbarInsert", nullptr, nullptr},
    {"ToolbarInsert", "insHR", "HR"},
    {"ToolbarInsert", "mkUser", "Własny"},
    {"ToolbarInsert", "insLastInsert", "Powtórz"},

    {"ToolbarAdvanced", "insScript", "Script"},
    {"ToolbarAdvanced", "insStyle", "Style"},
    {"ToolbarAdvanced", "jsInsExtScript", "JS"},
    {"ToolbarAdvanced", nullptr, nullptr},
    {"ToolbarAdvanced", "phpMain", "<?php"},
    {"ToolbarAdvanced", "phpEcho1", "echo"},
    {"ToolbarAdvanced", "phpIf", "if"},
    {"ToolbarAdvanced", "phpFor", "for"},
    {"ToolbarAdvanced", "phpInclude", "include"},
    {"ToolbarAdvanced", nullptr, nullptr},
    {"ToolbarAdvanced", "insCDATA", "CDATA"},
    {"ToolbarAdvanced", "edtDelMarks", "Bez znaczników"},
    {"ToolbarAdvanced", "edtMarkToLower", "<abc>"},
    {"ToolbarAdvanced", "edtMarkToUpper", "<ABC>"},
    {"ToolbarAdvanced", nullptr, nullptr},
    {"ToolbarAdvanced", "actValidate", "Tidy"},

    {"ToolbarForms", "frmForm", "Form"},
    {"ToolbarForms", "frmFieldset", "Fieldset"},
    {"ToolbarForms", "frmLegend", "Legend"},
    {"ToolbarForms", "frmLabel", "Label"},
    {"ToolbarForms", nullptr, nullptr},
    {"ToolbarForms", "frmEdit", "Input"},
    {"ToolbarForms", "frmTextArea", "Textarea"},
    {"ToolbarForms", "frmCheckbox", "Checkbox"},
    {"ToolbarForms", "frmRadio", "Radio"},
    {"ToolbarForms", "frmCombo", "Select"},
    {"ToolbarForms", "frmListElement", "Option"},
    {"ToolbarForms", nullptr, nullptr},
    {"ToolbarForms", "frmButton", "Button"},
    {"ToolbarForms", "frmSubmit", "Submit"},
    {"ToolbarForms", "frmReset", "Reset"},

    {"ToolbarDocument", "actNewFile", nullptr},
    {"ToolbarDocument", "actOpenFile", nullptr},
    {"ToolbarDocument", "actSaveFile", nullptr},
    {"ToolbarDocument", "actCloseFile", nullptr},
    {"ToolbarDocument", nullptr, nullptr},
    {"ToolbarDocument", "actToggleView", nullptr},
    {"ToolbarDocument", "actRefreshPreview", nullptr},
    {"ToolbarDocument", nullptr, nullptr},
    {"ToolbarDocument", "actShowResults", nullptr},
    {"ToolbarDocument", "hlpMainHelp", nullptr},
};
// clang-format on

struct TBarDesign {
    // Matched against the Bar of kButtons rows, used as the object name and as the bar's ini
    // section.
    const char* Name;
    const char* Visibility; // its visibility command
    const char* Caption;
    int Top, Left;          // its place in the container when the configuration names none
};
// CreateToolBars adds bars in this order, and a container bar with Top above 0 and Left 0 first
// gets a row break: Edit and Format share row one, Insert and Advanced row two, Forms row three.
// The document bar goes to the left area and ignores its numbers.
constexpr TBarDesign kBars[] = {
    {"ToolbarEdit", "tlbEditVisible", "Edycja", 0, 0},
    {"ToolbarFormat", "tlbFormatVisible", "Format", 0, 400},
    {"ToolbarInsert", "tlbInsertVisible", "Wstawianie", 26, 0},
    {"ToolbarAdvanced", "tlbAdvancedVisible", "Zaawansowane", 26, 500},
    {"ToolbarForms", "tlbFormsVisible", "Formularz", 52, 0},
    {"ToolbarDocument", "tlbDocVisible", "Dokument", 0, 0},
};

// Two bars whose tops differ by less than this stand in one row.
constexpr int kRowTolerance = 12;

// The table's captions and button texts contain non-ASCII letters, so they are read as UTF-8.
QString S(const char* text) { return QString::fromUtf8(text); }

// Every bar except the document bar lives in the top area.
bool inContainer(const QString& bar) { return bar != QLatin1String(kDocumentToolbar); }

// The documents' icons of the platform's style, where the style has a fitting one.
QIcon styleIcon(const QString& action) {
    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"actNewFile", QStyle::SP_FileIcon},          {"actOpenFile", QStyle::SP_DialogOpenButton},
        {"actSaveFile", QStyle::SP_DialogSaveButton}, {"actCloseFile", QStyle::SP_DialogCloseButton},
        {"actToggleView", QStyle::SP_FileDialogContentsView}, {"actRefreshPreview", QStyle::SP_BrowserReload},
        {"actShowResults", QStyle::SP_FileDialogDetailedView}, {"hlpMainHelp", QStyle::SP_DialogHelpButton},
    };
    // Actions not listed here get a null icon and keep whatever icon or text they have.
    for (const auto& [name, pixmap] : icons)
        if (action == QLatin1String(name))
            return QApplication::style()->standardIcon(pixmap);
    return {};
}

// What a bar's place was when it was last laid out, for writing while it is hidden or not yet shown.
void rememberPlace(const TfrmMain& form, QToolBar* bar) {
    // Nothing is recorded before the window has been shown or while the bar is hidden, since
    // neither has a laid-out geometry; the earlier values stay.
    if (!form.property("mi_shown").toBool() || bar->isHidden())
        return;
    // Top is stored relative to the row just below the menu widget: with the menu's bottom at 21
    // and the bar at y 22, Top is 0.
    const int origin = form.menuWidget() ? form.menuWidget()->geometry().bottom() + 1 : 0;
    bar->setProperty("mi_left", bar->x());
    bar->setProperty("mi_top", bar->y() - origin);
    bar->setProperty("mi_width", bar->width());
    bar->setProperty("mi_height", bar->height());
}

void showBar(TfrmMain& form, QToolBar* bar, bool shown) {
    // The place is taken before hiding, while the bar still has its laid-out geometry.
    if (!shown)
        rememberPlace(form, bar);
    bar->setVisible(shown);
    // Keeps the bar's visibility command's tick in step; CreateToolBars stores this property.
    if (QAction* a = bar->property("mi_visibility").value<QAction*>())
        a->setChecked(shown);
}

} // namespace

std::span<const TToolButtonRow> ToolButtonTable() { return kButtons; }

// Actions in order of first appearance, without separators or duplicates; the entry at index i
// pairs with icons[i] in ApplyImageListIcons.
QStringList ImageListActions() {
    QStringList out;
    for (const TToolButtonRow& row : kButtons)
        if (row.Action && !out.contains(S(row.Action)))
            out << S(row.Action);
    return out;
}

void ApplyImageListIcons(TfrmMain& form, const std::vector<QIcon>& icons) {
    const QStringList names = ImageListActions();
    // Stops at the shorter of the two lists; a null icon leaves its action as it is.
    for (qsizetype i = 0; i < names.size() && size_t(i) < icons.size(); ++i) {
        QAction* action = form.Action(names[i]);
        if (!action || icons[size_t(i)].isNull())
            continue;
        action->setIcon(icons[size_t(i)]);
        // Only buttons on a tool bar switch to icon-only, so text-only buttons become icon buttons
        // once their action has an icon.
        for (QToolButton* button : form.findChildren<QToolButton*>())
            if (button->defaultAction() == action && qobject_cast<QToolBar*>(button->parentWidget()))
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

// Drops the lowercase prefix: "edtUndo" becomes "tbnUndo". An all-lowercase name, or one already
// taken on the bar, falls back to the whole name capitalised: "edtUndo" then gives "tbnEdtUndo".
// The fallback is not checked again.
QString ToolButtonName(const QString& actionName, const QStringList& takenOnBar) {
    qsizetype i = 0;
    while (i < actionName.size() && actionName[i].isLower())
        ++i;
    QString name = QStringLiteral("tbn") + actionName.mid(i);
    if (i == actionName.size() || takenOnBar.contains(name))
        name = QStringLiteral("tbn") + actionName.left(1).toUpper() + actionName.mid(1);
    return name;
}

QToolBar* ToolBar(const TfrmMain& form, const QString& name) {
    // Only the window's direct children are searched, so a nested object with the same name is not
    // found.
    return form.findChild<QToolBar*>(name, Qt::FindDirectChildrenOnly);
}

void CreateToolBars(TfrmMain& form) {
    for (const TBarDesign& design : kBars) {
        auto* bar = new QToolBar(S(design.Caption), &form);
        bar->setObjectName(S(design.Name));
        bar->setIconSize(QSize(16, 16));
        bar->setFloatable(false);
        if (inContainer(bar->objectName())) {
            bar->setAllowedAreas(Qt::TopToolBarArea);
            // Insert (26, 0) and Forms (52, 0) start new rows; Format and Advanced join the row
            // before them.
            if (design.Top > 0 && design.Left == 0)
                form.addToolBarBreak(Qt::TopToolBarArea);
            form.addToolBar(Qt::TopToolBarArea, bar);
        } else {
            // The document bar cannot be dragged, although both side areas are allowed.
            bar->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
            bar->setMovable(false);
            form.addToolBar(Qt::LeftToolBarArea, bar);
        }
        // The design place is the fallback ReadToolbarSections uses when the ini names none.
        bar->setProperty("mi_left", design.Left);
        bar->setProperty("mi_top", design.Top);

        // Button names taken on this bar only; ToolButtonName avoids them.
        QStringList taken;
        for (const TToolButtonRow& row : kButtons) {
            // The whole table is scanned for each bar, so a bar's rows keep table order wherever
            // they stand.
            if (qstrcmp(row.Bar, design.Name) != 0)
                continue;
            if (!row.Action) {
                bar->addSeparator();
                continue;
            }
            QAction* action = form.Action(S(row.Action));
            // A row naming an action the window lacks adds no button, but its bar's separators are
            // still added.
            if (!action)
                continue;
            // A style icon replaces any icon the action already had.
            if (const QIcon icon = styleIcon(action->objectName()); !icon.isNull())
                action->setIcon(icon);
            // Document-bar rows have no text, so those actions keep their own icon text.
            if (row.Text)
                action->setIconText(S(row.Text));
            auto* button = new QToolButton(bar);
            button->setDefaultAction(action);
            button->setObjectName(ToolButtonName(action->objectName(), taken));
            taken << button->objectName();
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::NoFocus);
            button->setIconSize(bar->iconSize());
            // Buttons without an icon show text; ApplyImageListIcons can later make them
            // icon-only.
            button->setToolButtonStyle(action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            bar->addWidget(button);
        }

        QAction* visibility = form.Action(S(design.Visibility));
        Q_ASSERT(visibility);
        // Bars start shown, so their ticks start checked.
        visibility->setChecked(true);
        bar->setProperty("mi_visibility", QVariant::fromValue(visibility));
        // The bar is the connection's context, so the connection ends when the bar is destroyed.
        QObject::connect(visibility, &QAction::triggered, bar, [&form, bar](bool on) { showBar(form, bar, on); });
        // Qt's own pop-up menu of the tool-bar area also shows and hides bars; the tick follows.
        QObject::connect(bar, &QToolBar::visibilityChanged, visibility, [&form, bar, visibility](bool on) {
            if (!on)
                rememberPlace(form, bar);
            // isHidden rather than `on`: when the whole window hides, the bar is not itself hidden
            // and its tick stays.
            visibility->setChecked(!bar->isHidden());
        });
    }
    // Covers every bar in kBars, the document bar included.
    auto all = [&form](bool shown) {
        for (const TBarDesign& design : kBars)
            showBar(form, ToolBar(form, S(design.Name)), shown);
    };
    QObject::connect(form.Action(QStringLiteral("toolAllShow")), &QAction::triggered, &form, [all] { all(true); });
    QObject::connect(form.Action(QStringLiteral("toolAllHide")), &QAction::triggered, &form, [all] { all(false); });
    QObject::connect(form.Action(QStringLiteral("toolLock")), &QAction::triggered, &form,
                     [&form](bool on) { SetToolbarsLocked(form, on); });
    // Applies the stored lock, which also sets the lock tick and enables or disables show-all and
    // hide-all.
    SetToolbarsLocked(form, Settings().LockToolbars);
}

void SetToolbarsLocked(TfrmMain& form, bool locked) {
    Settings().LockToolbars = locked;
    // Only container bars change; the document bar stays immovable.
    for (const char* name : kContainerToolbars)
        if (QToolBar* bar = ToolBar(form, S(name)))
            bar->setMovable(!locked);
    if (QAction* lock = form.Action(QStringLiteral("toolLock")))
        lock->setChecked(locked);
    // While locked, only show-all and hide-all are disabled; each bar's own visibility command
    // still works.
    for (const char* name : {"toolAllShow", "toolAllHide"})
        if (QAction* a = form.Action(S(name)))
            a->setEnabled(!locked);
}

void ReadToolbarSections(TfrmMain& form, const IniFile& ini) {
    struct TPlaced {
        QToolBar* Bar;
        int Top, Left, Design;
        bool Visible;
    };
    std::vector<TPlaced> placed;
    for (int i = 0; i < int(std::size(kContainerToolbars)); ++i) {
        const QString name = S(kContainerToolbars[i]);
        QToolBar* bar = ToolBar(form, name);
        if (!bar)
            continue;
        // Missing ini values fall back to the place each bar's properties already hold.
        const int top = ini.ReadInteger(name, QStringLiteral("Top"), bar->property("mi_top").toInt());
        const int left = ini.ReadInteger(name, QStringLiteral("Left"), bar->property("mi_left").toInt());
        placed.push_back({bar, top, left, i, ini.ReadBool(name, QStringLiteral("Visible"), true)});
        bar->setProperty("mi_top", top);
        bar->setProperty("mi_left", left);
        // Width and Height are stored only when present, so WriteToolbarSections can write them
        // back for a bar that was never shown.
        for (const char* key : {"Width", "Height"})
            if (ini.ValueExists(name, S(key)))
                bar->setProperty(QByteArray("mi_") + QByteArray(key).toLower(), ini.ReadInteger(name, S(key), 0));
    }
    // The stable sort keeps kContainerToolbars order for bars with equal Top and Left.
    std::stable_sort(placed.begin(), placed.end(), [](const TPlaced& a, const TPlaced& b) {
        return a.Top != b.Top ? a.Top < b.Top : a.Left < b.Left;
    });
    // Rows top down, each bar of a row left to right.
    for (const TPlaced& p : placed)
        form.removeToolBar(p.Bar);
    // A bar joins the row while its Top is less than kRowTolerance below the row's first bar: tops
    // 0, 10 and 20 give rows {0, 10} and {20}, since 20 - 0 reaches 12.
    int rowTop = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        const TPlaced& p = placed[i];
        if (i > 0 && p.Top - rowTop >= kRowTolerance)
            form.addToolBarBreak(Qt::TopToolBarArea);
        if (i == 0 || p.Top - rowTop >= kRowTolerance)
            rowTop = p.Top;
        form.addToolBar(Qt::TopToolBarArea, p.Bar);
        // Visibility comes from the ini and defaults to shown.
        showBar(form, p.Bar, p.Visible);
    }
    // Only the document bar's visibility is read; its place is fixed.
    if (QToolBar* doc = ToolBar(form, S(kDocumentToolbar)))
        showBar(form, doc, ini.ReadBool(S(kDocumentToolbar), QStringLiteral("Visible"), true));
    // Reapplied after the bars are added again, so their movability and the commands' state match
    // Settings.
    SetToolbarsLocked(form, Settings().LockToolbars);
}

void WriteToolbarSections(const TfrmMain& form, IniFile& ini) {
    for (const char* n : kContainerToolbars) {
        const QString name = S(n);
        QToolBar* bar = ToolBar(form, name);
        if (!bar)
            continue;
        // A shown, visible bar's place is refreshed from its current geometry; otherwise the last
        // remembered or read values are written.
        rememberPlace(form, bar);
        const QSize hint = bar->sizeHint();
        ini.WriteInteger(name, QStringLiteral("Left"), bar->property("mi_left").toInt());
        ini.WriteInteger(name, QStringLiteral("Top"), bar->property("mi_top").toInt());
        // The size hint is used when no width or height was ever recorded.
        ini.WriteInteger(name, QStringLiteral("Width"), bar->property("mi_width").isValid() ? bar->property("mi_width").toInt() : hint.width());
        ini.WriteInteger(name, QStringLiteral("Height"), bar->property("mi_height").isValid() ? bar->property("mi_height").toInt() : hint.height());
        // isHidden tells whether the bar itself was hidden, so a minimised window does not write
        // bars as invisible.
        ini.WriteBool(name, QStringLiteral("Visible"), !bar->isHidden());
    }
}

} // namespace mirex
