// The editor options dialog: building its seven tabs from tables, showing the copies, and OK.
#include "editoroptionsfrm.h"

#include "EditParserForm.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "Parsers.h"
#include "PointerArrayManagerW.h"
#include "StandardDialogs.h"
#include "WebLogins.h"
#include "WinColor.h"
#include "WindowServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFontComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>

// The one editor options dialog, or null; the destructor clears it when that dialog is destroyed.
TEditorOptionsForm* EditorOptionsForm = nullptr;

namespace {

using W = OptionWord;
using namespace optionstab;

// Each row gives the object name, tab, caption, flags word and bit. The constructor builds the
// boxes, FormShow ticks them and a click flips the bit. The same bit value means different things
// in different words (0x400000 is used in both W::E and W::F4), so word and bit go together.
constexpr OptionCheckBoxRow kCheckBoxes[] = {
    {"OpenLastCheckBox", General1, "Automatically &open documents that were open at the last shutdown", W::E, 0x400000},
    {"UpdateCheckCheckBox", General1, "&Periodically ask to check for a new version of Tagsmith at startup", W::E, 0x8000000},
    {"AskInstanceCheckBox", General1, "If an &instance of Tagsmith is already running at startup then ask to run a separate instance", W::V, 0x10000000},
    {"AutoSaveViewerCheckBox", General1, "&Automatically save document (don't ask to save) before viewing with an external viewer", W::E, 0x800},
    {"AutoValidateCheckBox", General1, "A&utomatically validate documents when opened (recognized document types only)", W::V, 0x2},
    {"RevalidateCheckBox", General1, "Automatically &revalidate documents when reloaded", W::V, 0x20000000},
    {"PasswordSecurityCheckBox", General1, "Enable password &security", W::F3, kPasswordSecurityBit},
    {"HighlightLineCheckBox", Editor1, "Highlight c&urrent line - highlight line that cursor is on", W::F4, 0x100000},
    {"HighlightFocusCheckBox", Editor1, "Highlight f&ocus line - highlight line that cursor is moving to", W::F4, 0x400000},
    {"AutoIndentCheckBox", Editor2, "&Auto Indent - ENTER positions the cursor under the first non-whitespace char in the preceding line", W::I, 0x800000},
    {"SmartIndentCheckBox", Editor2, "&Smart Indent/Unindent - consider previous lines when indenting or unindenting", W::F4, 0x4000000},
    {"BackUnindentsCheckBox", Editor2, "&Back Unindents - align the cursor to the previous indentation level when backspace is pressed", W::I, 0x4000000},
    {"UseTabCheckBox", Editor2, "&Use Tab Character - pressing TAB uses the actual tab character instead of converting it to spaces", W::I, 0x20000000},
    {"TrailingSpacesCheckBox", Editor2, "L&eave Trailing Spaces - ENTER keeps whitespace at the end of the line (otherwise it is removed)", W::F3, 0x1},
    {"CursorBoundCheckBox", Editor2, "Cursor B&ound to Chars - cursor passes through tabs and can't go past end of line", W::I, 0x20000},
    {"WrapAtMarginCheckBox", Editor2, "&Wrap at Margin - if word wrap is on, wrap at the right margin instead of at the window width", W::I, 0x200000},
    {"UppercaseTagsCheckBox", HtmlAndResults, "&Insert HTML tags in uppercase instead of lowercase (may not change case in XHTML documents)", W::E, 0x400},
    {"EndTagCompletionCheckBox", HtmlAndResults, "Enable en&d tag completion (example: automatically type \"</p>\" when \"<p>\" is typed)", W::F3, 0x400},
    {"StrongEmCheckBox", HtmlAndResults, "&Use Ctrl+B for <strong> (instead of <b>) and Ctrl+I for <em> (instead of <i>)", W::F3, 0x4000000},
    {"SortMessagesCheckBox", HtmlAndResults, "&Sort messages in the Messages tab by message type (errors, warnings, messages, then comments)", W::V, 0x20},
    {"JumpToErrorCheckBox", HtmlAndResults, "&Automatically jump to the first error or warning message after validating", W::V, 0x2000000},
    {"HighlightErrorsCheckBox", HtmlAndResults, "Highlight lines with validator &errors in maroon", W::E, 0x1000000},
    {"HighlightWarningsCheckBox", HtmlAndResults, "Highlight lines with validator &warnings in yellow", W::E, 0x2000000},
    {"HighlightMessagesCheckBox", HtmlAndResults, "Highlight lines with validator &messages (not errors or warnings) in blue", W::E, 0x100000},
};

// Shown unticked and disabled in this edition.
struct InactiveBox {
    // An index into the dialog's tabs, as in the optionstab constants.
    int tab;
    const char* group; // the group box it is in, or null
    const char* caption;
};
// These boxes get no object name and no bit, so nothing ticks them or reads them.
constexpr InactiveBox kInactiveBoxes[] = {
    {General1, nullptr, "Au&tomatically load scratch pads at startup and save them at shutdown (else never saved)"},
    {General1, nullptr, "Enable &dynamic refresh in the Shell Windows"},
    {General2, "Link Checking Options", "&Send usernames and passwords when only domains match (else domains and paths must match)"},
    {General2, "Link Checking Options", "Automatically check &links in the background"},
    {HtmlAndResults, nullptr, "Include &grouped messages in the Messages tab (else only in the Grouped Messages tab)"},
    {HtmlAndResults, nullptr, "Include a&ccessibility messages in the Messages tab (else only in the Accessibility tab)"},
    {HtmlAndResults, nullptr, "I&nclude style messages in the Messages tab (else they only appear in the Styles tab)"},
};
// Cleared in the copy on every show: accessibility and style messages in the Messages tab.
constexpr uint32_t kInactiveV = 0x1000 | 0x40;

// Indexed by the current tab, so it must keep the tab order of kTabNames, with seven entries.
const char16_t* const kHelpTopics[] = {
    u"editor_general_1_tab.htm", u"editor_general_2_tab.htm", u"editor_editor_1_tab.htm", u"editor_editor_2_tab.htm",
    u"editor_html_tab.htm",      u"editor_filetypes_tab.htm", u"editor_fileoptions_tab.htm",
};

// Tab captions; with spaces removed they also name the pages, so "HTML and Results" gives
// "HTMLandResultsSheet".
const char* const kTabNames[] = {"General 1", "General 2", "Editor 1", "Editor 2",
                                 "HTML and Results", "File Types", "File Options"};

// The combo's first entry, which stands for no file type.
constexpr const char16_t* kUnrecognized = u"Unrecognized";

// Stored colour words are turned into QColor through platform::colorFromWin; winFromColor goes
// back.
QColor Win(uint32_t bgr) { return platform::colorFromWin(bgr); }

// An unreadable value (letters, empty, too large) counts as -1.
int ReadNumber(const QLineEdit* edit)
{
    // toInt fails on empty text, letters or overflow. Every reader in OKBtnClick accepts only
    // positive values, so -1 keeps the old setting.
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value : -1;
}

void SelectRadio(QButtonGroup* group, int id)
{
    // Checking a button in an exclusive group unchecks the rest.
    if (QAbstractButton* b = group->button(id)) {
        b->setChecked(true);
        return;
    }
    // A stored value outside the group selects no item.
    group->setExclusive(false);
    // An exclusive group will not uncheck its checked button, so exclusivity is dropped while
    // every button is cleared and then restored.
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// The id is the value stored in the config; OKBtnClick reads it back through checkedId.
QRadioButton* AddRadio(QButtonGroup* group, QVBoxLayout* layout, const char* caption, int id, const char* name)
{
    auto* b = new QRadioButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromLatin1(name));
    group->addButton(b, id);
    layout->addWidget(b);
    return b;
}

} // namespace

// Exposes the check-box table to code outside this file.
std::span<const OptionCheckBoxRow> EditorOptionCheckBoxes() { return kCheckBoxes; }

TEditorOptionsForm::TEditorOptionsForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("EditorOptionsForm"));
    setWindowTitle(QStringLiteral("Tagsmith Integrated Editor Options"));
    // Only a title, system menu and close button; no minimize, maximize or context-help buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    EditorOptionsPageControl = new QTabWidget(this);
    EditorOptionsPageControl->setObjectName(QStringLiteral("EditorOptionsPageControl"));
    outer->addWidget(EditorOptionsPageControl);
    // The optionstab constants index this array and the tabs, so they must run 0 to 6 in the order
    // of kTabNames.
    QVBoxLayout* pages[7] = {};
    for (int i = 0; i < 7; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(kTabNames[i]).remove(QLatin1Char(' ')) + QStringLiteral("Sheet"));
        pages[i] = new QVBoxLayout(page);
        EditorOptionsPageControl->addTab(page, QString::fromLatin1(kTabNames[i]));
    }

    // Check boxes, from the table; each click sets or clears its bit in the copy at once.
    const auto addBox = [&](QLayout* into, const OptionCheckBoxRow& row) {
        auto* box = new QCheckBox(QString::fromUtf8(row.caption));
        box->setObjectName(QString::fromLatin1(row.name));
        into->addWidget(box);
        const OptionWord word = row.word;
        const uint32_t bit = row.bit;
        connect(box, &QCheckBox::clicked, this, [this, word, bit](bool on) {
            // Word returns a reference to the member field, so the assignment changes the dialog's
            // copy directly.
            uint32_t& w = Word(word);
            w = on ? (w | bit) : (w & ~bit);
        });
    };
    // Inactive boxes have no object name, so CheckBox() cannot find them and FormShow leaves them
    // unticked.
    const auto addInactive = [&](QLayout* into, const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption));
        box->setChecked(false);
        box->setEnabled(false);
        into->addWidget(box);
    };

    for (const OptionCheckBoxRow& row : kCheckBoxes)
        if (row.tab == General1)
            addBox(pages[General1], row);
    for (const InactiveBox& b : kInactiveBoxes)
        if (b.tab == General1)
            addInactive(pages[General1], b.caption);

    // General 2: groups of options this edition does not have.
    for (const char* title : {"Link Checking Options", "Integrated Web Browser Options"}) {
        auto* group = new QGroupBox(QString::fromLatin1(title));
        auto* layout = new QVBoxLayout(group);
        // Groups are matched by title text. "Link Checking Options" gets two boxes from the table;
        // the browser group gets none and only the disabled extensions row.
        for (const InactiveBox& b : kInactiveBoxes)
            if (b.group && qstrcmp(b.group, title) == 0)
                addInactive(layout, b.caption);
        if (qstrcmp(title, "Integrated Web Browser Options") == 0) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(QStringLiteral("E&xtensions to preview:"));
            auto* edit = new QLineEdit;
            label->setBuddy(edit);
            label->setEnabled(false);
            edit->setEnabled(false);
            row->addWidget(label);
            row->addWidget(edit, 1);
            layout->addLayout(row);
        }
        // Disabling the group also disables every control inside it.
        group->setEnabled(false);
        pages[General2]->addWidget(group);
    }

    // Editor 1: the highlights, the numbers, the font and the colours.
    for (const OptionCheckBoxRow& row : kCheckBoxes)
        if (row.tab == Editor1)
            addBox(pages[Editor1], row);
    auto* numbers = new QFormLayout;
    const auto addNumber = [&](const char* caption, const char* name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        // "\d*" allows an empty field, which ReadNumber turns into -1, so the old value is kept.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
        edit->setMaximumWidth(90);
        auto* label = new QLabel(QString::fromLatin1(caption));
        label->setBuddy(edit);
        numbers->addRow(label, edit);
        return edit;
    };
    RightMarginEdit = addNumber("&Right margin", "RightMarginEdit");
    TabWidthEdit = addNumber("&Tab width", "TabWidthEdit");
    IndentWidthEdit = addNumber("I&ndent width", "IndentWidthEdit");
    FocusTimeEdit = addNumber("Focus ti&me (ms)", "FocusTimeEdit");
    pages[Editor1]->addLayout(numbers);

    auto* fontGroup = new QGroupBox(QStringLiteral("Font and Colors"));
    auto* fontLayout = new QGridLayout(fontGroup);
    FontNameLabel = new QLabel;
    FontNameLabel->setObjectName(QStringLiteral("FontNameLabel"));
    FontSizeLabel = new QLabel;
    FontSizeLabel->setObjectName(QStringLiteral("FontSizeLabel"));
    SampleLabel = new QLabel(QStringLiteral("1234567890 Aa Bb Cc Dd Ee"));
    SampleLabel->setObjectName(QStringLiteral("SampleLabel"));
    SampleLabel->setAutoFillBackground(true);
    SampleLabel->setMinimumHeight(36);
    SampleLabel->setFrameShape(QFrame::StyledPanel);
    fontLayout->addWidget(FontNameLabel, 0, 0);
    fontLayout->addWidget(FontSizeLabel, 1, 0);
    fontLayout->addWidget(SampleLabel, 2, 0, 1, 3);
    // The handler is a member pointer connected to the new button. Auto-default is off, so Enter
    // in a field presses OK rather than this button.
    const auto addButton = [&](const char* caption, const char* name, int row, int column, void (TEditorOptionsForm::*handler)()) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        fontLayout->addWidget(b, row, column);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    ChangeFontBtn = addButton("Choose &Font...", "ChangeFontBtn", 0, 1, &TEditorOptionsForm::ChangeFontBtnClick);
    ChangeColorBtn = addButton("Font &Color...", "ChangeColorBtn", 0, 2, &TEditorOptionsForm::ChangeColorBtnClick);
    BackgroundColorBtn = addButton("&Background Color...", "BackgroundColorBtn", 1, 1, &TEditorOptionsForm::BackgroundColorBtnClick);
    LineNumberColorBtn = addButton("&Line Number Color...", "LineNumberColorBtn", 1, 2, &TEditorOptionsForm::LineNumberColorBtnClick);
    // Rows 1 to 3 sit around the sample, which spans all three columns of row 2.
    HighlightColorBtn = addButton("&Highlight Color...", "HighlightColorBtn", 3, 1, &TEditorOptionsForm::HighlightColorBtnClick);
    FocusColorBtn = addButton("Focu&s Color...", "FocusColorBtn", 3, 2, &TEditorOptionsForm::FocusColorBtnClick);
    pages[Editor1]->addWidget(fontGroup);

    for (const OptionCheckBoxRow& row : kCheckBoxes)
        if (row.tab == Editor2)
            addBox(pages[Editor2], row);

    for (const OptionCheckBoxRow& row : kCheckBoxes)
        if (row.tab == HtmlAndResults)
            addBox(pages[HtmlAndResults], row);
    for (const InactiveBox& b : kInactiveBoxes)
        if (b.tab == HtmlAndResults)
            addInactive(pages[HtmlAndResults], b.caption);
    {
        auto* row = new QHBoxLayout;
        ResultsFontComboBox = new QFontComboBox;
        ResultsFontComboBox->setObjectName(QStringLiteral("ResultsFontComboBox"));
        auto* label = new QLabel(QStringLiteral("Results window &font:"));
        label->setBuddy(ResultsFontComboBox);
        row->addWidget(label);
        row->addWidget(ResultsFontComboBox, 1);
        pages[HtmlAndResults]->addLayout(row);
    }

    // File Types: filled the first time the tab is shown.
    FileTypesListView = new QTreeWidget;
    FileTypesListView->setObjectName(QStringLiteral("FileTypesListView"));
    FileTypesListView->setHeaderLabels({QStringLiteral("File Type"), QStringLiteral("On/Off"), QStringLiteral("Extensions")});
    FileTypesListView->setRootIsDecorated(false);
    FileTypesListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileTypesListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileTypesListView->setAlternatingRowColors(true);
    FileTypesListView->setColumnWidth(0, 150);
    FileTypesListView->setColumnWidth(2, 400);
    // A style sheet for the items' lines takes the selected row's colours with it: they are given too, or
    // the chosen row showed as an empty box (its text in the background's colour).
    FileTypesListView->setStyleSheet(QStringLiteral(
        "QTreeWidget::item { border-bottom: 1px solid palette(mid); }"
        "QTreeWidget::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    pages[FileTypes]->addWidget(FileTypesListView, 1);
    EditRowBtn = new QPushButton(QStringLiteral("&Edit Selected Row"));
    EditRowBtn->setObjectName(QStringLiteral("EditRowBtn"));
    EditRowBtn->setAutoDefault(false);
    connect(EditRowBtn, &QPushButton::clicked, this, &TEditorOptionsForm::EditRowBtnClick);
    // A double-click makes the item current and selected first, so EditRowBtnClick finds it.
    connect(FileTypesListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditRowBtnClick(); });
    pages[FileTypes]->addWidget(EditRowBtn, 0, Qt::AlignLeft);
    {
        auto* form = new QFormLayout;
        NoExtensionComboBox = new QComboBox;
        NoExtensionComboBox->setObjectName(QStringLiteral("NoExtensionComboBox"));
        DefaultExtensionEdit = new QLineEdit;
        DefaultExtensionEdit->setObjectName(QStringLiteral("DefaultExtensionEdit"));
        DefaultExtensionEdit->setMaximumWidth(90);
        auto* l1 = new QLabel(QStringLiteral("If a file has no extension, &assume that it is of this type"));
        l1->setBuddy(NoExtensionComboBox);
        auto* l2 = new QLabel(QStringLiteral("&Default file extension"));
        l2->setBuddy(DefaultExtensionEdit);
        form->addRow(l1, NoExtensionComboBox);
        form->addRow(l2, DefaultExtensionEdit);
        pages[FileTypes]->addLayout(form);
    }

    // File Options: the two radio groups.
    {
        auto* box = new QGroupBox(QStringLiteral("Save File Format"));
        auto* layout = new QVBoxLayout(box);
        SaveFormatGroup = new QButtonGroup(this);
        // The ids 1, 3 and 2 are the stored save-format values; the order on screen differs from
        // the id order.
        AddRadio(SaveFormatGroup, layout, "&DOS/Windows (CR/LF)", 1, "SaveFormatDosRadio");
        AddRadio(SaveFormatGroup, layout, "&Macintosh (CR)", 3, "SaveFormatMacRadio");
        AddRadio(SaveFormatGroup, layout, "UNI&X (LF)", 2, "SaveFormatUnixRadio");
        // On this system a file keeps the line breaks it came with: the choice is for new documents only.
        auto* note = new QLabel(QStringLiteral("Applies to new documents; an opened file is saved with the line "
                                               "breaks it already has. The default is UNIX (LF)."));
        note->setObjectName(QStringLiteral("SaveFormatNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
        pages[FileOptions]->addWidget(box);
        auto* box2 = new QGroupBox(QStringLiteral("If the Document Being Edited Changes on Disk"));
        auto* layout2 = new QVBoxLayout(box2);
        DocChangeGroup = new QButtonGroup(this);
        AddRadio(DocChangeGroup, layout2, "&Prompt to reload from disk", 1, "DocChangePromptRadio");
        AddRadio(DocChangeGroup, layout2, "&Automatically reload from disk without prompting", 2, "DocChangeReloadRadio");
        AddRadio(DocChangeGroup, layout2, "Do not prompt and do &not reload from disk", 3, "DocChangeIgnoreRadio");
        pages[FileOptions]->addWidget(box2);
    }
    // The file-type list takes the File Types tab's spare height; the other tabs keep theirs at the bottom.
    for (int i = 0; i < 7; ++i)
        if (i != FileTypes)
            pages[i]->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"));
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setAutoDefault(false);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    outer->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TEditorOptionsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TEditorOptionsForm::HelpBtnClick);
    // Switching tabs fills the File Types tab the first time it is shown after each FormShow.
    connect(EditorOptionsPageControl, &QTabWidget::currentChanged, this, &TEditorOptionsForm::EditorOptionsPageControlChange);
}

TEditorOptionsForm::~TEditorOptionsForm()
{
    // Clears the global pointer only when it points at this dialog, so another dialog's pointer is
    // left alone.
    if (EditorOptionsForm == this)
        EditorOptionsForm = nullptr;
}

// Maps a table word to the copy it lives in. W::E, and any value not in the switch, falls through
// to config.configflags40.
uint32_t& TEditorOptionsForm::Word(OptionWord word)
{
    switch (word) {
    case W::I: return flags40;
    case W::V: return flags2v45;
    case W::F3: return flags3;
    case W::F4: return flags4;
    case W::E: break;
    }
    return config.configflags40;
}

// Finds the check box by object name among the dialog's descendants; it is null for the unnamed
// inactive boxes.
QCheckBox* TEditorOptionsForm::CheckBox(const QString& name) const { return findChild<QCheckBox*>(name); }

// Takes a fresh copy of every setting from the program on each show, so edits from a cancelled
// show are gone. Needs theprogram; without it nothing is shown.
void TEditorOptionsForm::FormShow()
{
    if (!theprogram)
        return;
    const interfaceclass& ui = *theprogram->interfaceinfo;
    config.Assign(*theprogram->prgconfig);
    flags40 = ui.interfaceflags40;
    flags2v45 = ui.flags2v45;
    flags3 = ui.flags3;
    flags4 = ui.flags4;
    resultsfontname = ui.resultswindowfontname.toQString();
    // The inactive bits are cleared in the copy. Since OK writes flags2v45 back, they are cleared
    // in the program too.
    flags2v45 &= ~kInactiveV;
    // The file-type controls are emptied and marked unfilled, so the tab refills from this show's
    // copy.
    filetypesfilled = false;
    FileTypesListView->clear();
    NoExtensionComboBox->clear();
    DefaultExtensionEdit->clear();

    if (firstshow) {
        firstshow = false;
        // Without the File Types tab filling itself at this point: it fills when it is first shown.
        QSignalBlocker block(EditorOptionsPageControl);
        if (EditorOptionsPageControl->widget(General1)->isEnabled())
            EditorOptionsPageControl->setCurrentIndex(General1);
    }
    // setChecked does not emit clicked, so ticking the boxes from the copy leaves the copy
    // untouched.
    for (const OptionCheckBoxRow& row : kCheckBoxes)
        if (QCheckBox* box = CheckBox(QString::fromLatin1(row.name)))
            box->setChecked(Word(row.word) & row.bit);
    RightMarginEdit->setText(QString::number(config.rightmargin));
    TabWidthEdit->setText(QString::number(config.tabwidth));
    IndentWidthEdit->setText(QString::number(config.indentwidth));
    FocusTimeEdit->setText(QString::number(config.editorfocustime));
    ShowFont();
    // With no name of its own the results window keeps the interface font: the box names the family
    // that font really is.
    const QString shownfamily = resultsfontname.isEmpty() ? DefaultResultsFamily() : PlainFontFamily(resultsfontname);
    ResultsFontComboBox->setCurrentFont(QFont(shownfamily));
    ResultsFontComboBox->setEditText(shownfamily);
    SelectRadio(SaveFormatGroup, config.savefileformat);
    SelectRadio(DocChangeGroup, config.docchangeaction);
    // The File Types tab may be the one showing from the last time.
    if (EditorOptionsPageControl->currentIndex() == FileTypes)
        EditorOptionsPageControlChange(FileTypes);
    raise();
    activateWindow();
    EditorOptionsPageControl->setFocus();
}

// Removes a trailing bracketed part and the spaces around it, so "C059 [UKWN]" gives "C059".
// Brackets elsewhere in the name stay.
QString PlainFontFamily(const QString& name)
{
    // The font list adds the foundry in brackets when two foundries make one family.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    return QString(name).remove(foundry);
}

QString DefaultResultsFamily()
{
    // QFontInfo gives the family the application font actually resolved to, not just the family
    // that was asked for.
    return PlainFontFamily(QFontInfo(QApplication::font()).family());
}

void TEditorOptionsForm::ShowFont()
{
    // With no editor font set, the default QFont is shown.
    QFont font = config.editorfont ? *config.editorfont : QFont();
    FontNameLabel->setText(QStringLiteral("Font name: ") + font.family());
    FontSizeLabel->setText(QStringLiteral("Font size: ") + QString::number(font.pointSize()) + QStringLiteral("pt"));
    // The sample is never bold, even when the editor font is; the labels above show the stored
    // family and size.
    font.setBold(false);
    SampleLabel->setFont(font);
    QPalette palette = SampleLabel->palette();
    palette.setColor(QPalette::WindowText, Win(config.editorfontcolor));
    palette.setColor(QPalette::Window, Win(config.editorbackgroundcolor));
    SampleLabel->setPalette(palette);
}

void TEditorOptionsForm::OKBtnClick()
{
    // With no program there is nothing to write to, so OK acts as Cancel.
    if (!theprogram) {
        reject();
        return;
    }
    interfaceclass& ui = *theprogram->interfaceinfo;
    // The right margin must be above 1 and the others above 0. Otherwise the value is kept, so "0"
    // typed as the tab width leaves the old width.
    if (const int v = ReadNumber(RightMarginEdit); v > 1)
        config.rightmargin = v;
    if (const int v = ReadNumber(TabWidthEdit); v > 0)
        config.tabwidth = v;
    if (const int v = ReadNumber(IndentWidthEdit); v > 0)
        config.indentwidth = v;
    if (const int v = ReadNumber(FocusTimeEdit); v > 0)
        config.editorfocustime = v;
    // The file-type settings are taken only if the tab was filled; otherwise the copied config
    // values are written back unchanged.
    if (filetypesfilled) {
        const std::u16string description = NoExtensionComboBox->currentText().toStdU16String();
        // The chosen description is looked up to get the parser name; when the lookup returns
        // null, an empty name is stored.
        const char16_t* name = FindParserNameByDescription(theprogram->volatileinfo->parsers.get(), 1,
                                                           description.c_str(), 0);
        config.noextensionfiletype = StrStoreW(name ? QString::fromUtf16(name) : QString());
        config.defaultfileextension = StrStoreW(DefaultExtensionEdit->text());
    }
    // A family the font list tells by its foundry ("C059 [UKWN]") is kept by its family name; the
    // interface font left as it was shown stays "no font of its own".
    const QString family = PlainFontFamily(ResultsFontComboBox->currentText().trimmed());
    // A font is stored unless none was stored before and the box is empty or shows the default
    // family. For example, "" with "Courier" chosen stores "Courier", but a stored "Courier"
    // changed to the default family stores that family by name.
    if (!(resultsfontname.isEmpty() && (family.isEmpty() || family == DefaultResultsFamily())))
        ui.resultswindowfontname = StrStoreW(family);
    // checkedId is -1 when no radio is checked, and the stored value is then kept.
    if (const int id = SaveFormatGroup->checkedId(); id > 0)
        config.savefileformat = id;
    if (const int id = DocChangeGroup->checkedId(); id > 0)
        config.docchangeaction = id;
    ui.interfaceflags40 = flags40;
    ui.flags2v45 = flags2v45;
    ui.flags3 = flags3;
    ui.flags4 = flags4;
    // The whole config is written back, including the font and colours chosen during this show.
    theprogram->prgconfig->Assign(config);
    // This runs on every OK with the password security bit set, not only when the bit has just
    // been turned on.
    if (ui.flags3 & kPasswordSecurityBit)
        DeleteStoredWebLogins(this, 2, 0);
    accept();
}

void TEditorOptionsForm::HelpBtnClick()
{
    const int index = EditorOptionsPageControl->currentIndex();
    // An index outside the topic table, or no help function loaded, is reported as an error
    // instead of showing help.
    if (index < 0 || index >= int(std::size(kHelpTopics)) || !engine::QuorinDisplayHelpW) {
        ReportFunctionError(0, u"HelpBtnClick", u"can't get help file");
        return;
    }
    engine::QuorinDisplayHelpW(EngineOwner(this), quorinid::kHelpTopic, kHelpTopics[index], 0);
}

void TEditorOptionsForm::ChangeFontBtnClick()
{
    const QFont initial = config.editorfont ? *config.editorfont : QFont();
    // chooseFont gives no value on Cancel, and the font then stays as it was.
    std::optional<QFont> chosen = platform::chooseFont(this, initial, QStringLiteral("Font"));
    if (!chosen)
        return;
    // The dialog's effects (underline, strike-out) are not editor font settings.
    chosen->setUnderline(false);
    chosen->setStrikeOut(false);
    // Both the font and its family name are replaced, so the two stay in step.
    config.editorfont = std::make_unique<QFont>(*chosen);
    config.editorfontname = StrStoreW(chosen->family());
    ShowFont();
}

// color is in-out: it is changed, and true returned, only when a valid colour was chosen. Cancel
// leaves it as it was.
bool TEditorOptionsForm::ChooseColor(uint32_t& color, const QString& caption)
{
    const std::optional<QColor> chosen = platform::chooseColor(this, Win(color), caption);
    if (!chosen || !chosen->isValid())
        return false;
    color = platform::winFromColor(*chosen);
    return true;
}

void TEditorOptionsForm::ChangeColorBtnClick()
{
    if (!ChooseColor(config.editorfontcolor, QStringLiteral("Font Color")))
        return;
    ShowFont();
    // The tip follows only an actual colour change, not a cancelled one.
    windowServices().ShowTipOnce(
        QStringLiteral("Please note that the font color setting has a different effect depending on whether or not "
                       "syntax highlighting is being used. If syntax highlighting is not being used, then the entire "
                       "document text will be the font color. If syntax highlighting is being used, then only certain "
                       "portions of the document text may be affected by the font color setting."),
        kFontColorTipBit);
}

void TEditorOptionsForm::BackgroundColorBtnClick()
{
    if (ChooseColor(config.editorbackgroundcolor, QStringLiteral("Background Color")))
        ShowFont();
}

void TEditorOptionsForm::LineNumberColorBtnClick()
{
    // The line-number colour is not shown on the sample, so ShowFont is not needed.
    ChooseColor(config.editorlinenumbercolor, QStringLiteral("Line Number Color"));
}

// Does nothing when the box is missing or already ticked. On Yes, click() emits clicked, so the
// bit in the copy is set just as a user click would set it.
void TEditorOptionsForm::OfferHighlight(const char* name, const char16_t* text, const char16_t* caption)
{
    QCheckBox* box = CheckBox(QString::fromLatin1(name));
    if (!box || box->isChecked())
        return;
    if (TaskMessageBox(this, text, caption, platform::MB_YESNO | platform::MB_ICONINFORMATION | platform::MB_SETFOREGROUND) ==
        platform::IDYES)
        box->click();
}

void TEditorOptionsForm::HighlightColorBtnClick()
{
    if (!ChooseColor(config.editorselectedlinebgcolor, QStringLiteral("Highlight Color")))
        return;
    OfferHighlight("HighlightLineCheckBox",
                   u"For highlighting to work, the 'highlight current line' option must be enabled. This option is "
                   u"currently disabled.\n\nDo you want to enable this option now?",
                   u"Tagsmith: Enable Current Line Highlighting?");
}

void TEditorOptionsForm::FocusColorBtnClick()
{
    if (!ChooseColor(config.editorfocuslinebgcolor, QStringLiteral("Focus Color")))
        return;
    OfferHighlight("HighlightFocusCheckBox",
                   u"For focus highlighting to work, the 'highlight focus line' option must be enabled. This option "
                   u"is currently disabled.\n\nDo you want to enable this option now?",
                   u"Tagsmith: Enable Focus Line Highlighting?");
}

void TEditorOptionsForm::FillFileTypeRow(int row)
{
    QTreeWidgetItem* item = FileTypesListView->topLevelItem(row);
    // The row's parser was stored as a void* under UserRole; a row without one is left as it is.
    auto* parser = item ? static_cast<parserclass*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
    if (!parser)
        return;
    const auto text = [parser](int what) {
        const char16_t* t = parser->GetText(what, -1);
        return t ? QString::fromUtf16(t) : QString();
    };
    // GetText's codes 2, 3 and 1 fill the File Type, On/Off and Extensions columns.
    item->setText(0, text(2));
    item->setText(1, text(3));
    item->setText(2, text(1));
}

void TEditorOptionsForm::EditorOptionsPageControlChange(int index)
{
    // Fills only the File Types tab, once per show, and only when there is a program.
    if (index != FileTypes || filetypesfilled || !theprogram)
        return;
    filetypesfilled = true;
    PointerArrayManagerW* parsers = theprogram->volatileinfo->parsers.get();
    // Sorting is off while rows are added, so topLevelItemCount()-1 is the row just added. It is
    // switched on again after the loop.
    FileTypesListView->setSortingEnabled(false);
    FileTypesListView->clear();
    NoExtensionComboBox->clear();
    NoExtensionComboBox->addItem(QString::fromUtf16(kUnrecognized));
    int selected = 0;
    const QString wanted = config.noextensionfiletype.toQString();
    for (uint32_t i = 0; parsers && i < parsers->slotsInUse(); ++i) {
        auto* parser = parsers->item<parserclass>(static_cast<int32_t>(i));
        // Null slots in the parser array are skipped.
        if (!parser)
            continue;
        // The list hides colour schemes and hidden types, but the combo below still offers hidden
        // types that have a description.
        if (!(parser->parserflags & (PARSERFLAG_COLORSCHEME | PARSERFLAG_HIDDEN))) {
            auto* item = new QTreeWidgetItem(FileTypesListView);
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(parser)));
            FillFileTypeRow(FileTypesListView->topLevelItemCount() - 1);
        }
        if (!(parser->parserflags & PARSERFLAG_COLORSCHEME) && !parser->description.toQString().isEmpty()) {
            NoExtensionComboBox->addItem(parser->description.toQString());
            // The first parser whose name matches the stored type, ignoring case, is selected;
            // index 0 is "Unrecognized".
            if (!wanted.isEmpty() && parser->name.toQString().compare(wanted, Qt::CaseInsensitive) == 0 && selected == 0)
                selected = NoExtensionComboBox->count() - 1;
        }
    }
    FileTypesListView->setSortingEnabled(true);
    FileTypesListView->sortByColumn(0, Qt::AscendingOrder);
    // With no match, "Unrecognized" stays selected.
    NoExtensionComboBox->setCurrentIndex(selected);
    DefaultExtensionEdit->setText(config.defaultfileextension.toQString());
}

void TEditorOptionsForm::EditRowBtnClick()
{
    QTreeWidgetItem* item = FileTypesListView->currentItem();
    // A row can be current without being selected, for example after Ctrl+click deselects it, so
    // both are checked.
    if (!item || !item->isSelected()) {
        TaskMessageBox(this, u"First select a row to edit.", u"Tagsmith: Select Row",
                       platform::MB_ICONINFORMATION | platform::MB_SETFOREGROUND);
        return;
    }
    TEditParserForm editor(this);
    editor.parser = static_cast<parserclass*>(item->data(0, Qt::UserRole).value<void*>());
    editor.LoadFromParser();
    // On OK the row is refilled from its parser. Its index is looked up again, since sorting may
    // have moved the item.
    if (platform::runModalDialog(&editor, QStringLiteral("TEditParserForm")))
        FillFileTypeRow(FileTypesListView->indexOfTopLevelItem(item));
}
