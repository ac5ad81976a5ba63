// The editing and search commands of mirex2's window. The tools themselves are text_tools'; what is
// done here is choosing the text (selection, selection else everything, whole text), putting the
// result back as one undo step and keeping the caret and the view where the user had them.
#include "edit_commands.h"

#include "code_pages.h"
#include "files_man.h"
#include "ini_man.h"
#include "input_box.h"
#include "main_commands.h"
#include "main_form.h"
#include "msg_box.h"
#include "RegularFile.h"
#include "results_panel.h"
#include "settings.h"
#include "text_tools.h"

#include "BackgroundFind.h"
#include "EditDocument.h"
#include "EditLineCommands.h"
#include "EditView.h"
#include "StandardDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace mirex {

namespace {

// When an action may run.
enum class Rule {
    Always,
    // Used for srIncSearch, whose action stays disabled.
    Never,
    Editable,          // the code page shows and the document is not read-only
    NotReadOnly,
    Selection,         // copy
    SelectionWritable, // cut, delete
    // Only read-only state and the code page are checked, not what the clipboard holds.
    CanPaste,
    CanUndo,
    CanRedo,
    // Needs an editor document of at least one byte.
    HasText,
    PolishLetters,     // a selection, equal letter settings, not read-only
};

// What the table's editing and search commands run, and when they may run. Their menus, captions,
// keys and categories are rows of the window's action table.
struct TEditBinding {
    // The action's object name, looked up through the window's action table.
    const char* Name;
    // Stored on the action as the "mi_rule" property and read back by UpdateActions.
    Rule Enabled;
    // Rows without a function still get their rule; usWordWrap and usShowWhiteSpaces are wired in
    // CreateActions.
    void (*Run)(TEditCommands&, TfrmMain&); // null: the command is connected below
};

using C = TEditCommands;
using F = TfrmMain;

// clang-format off
const TEditBinding kEditBindings[] = {
    // The clipboard and undo commands run the editor's own slots (connected by the window).
    {"edtCopy", Rule::Selection, nullptr},
    {"edtCut", Rule::SelectionWritable, nullptr},
    {"edtPaste", Rule::CanPaste, nullptr},
    {"edtSelectAll", Rule::HasText, nullptr},
    {"edtUndo", Rule::CanUndo, nullptr},
    {"edtRedo", Rule::CanRedo, nullptr},
    {"edtDelete", Rule::SelectionWritable, [](C&, F& f) { f.SciEditor->replaceSelection(QString()); }},
    {"edtToUpper", Rule::Editable, [](C& c, F&) { c.ChangeTextCase(0); }},
    {"edtToLower", Rule::Editable, [](C& c, F&) { c.ChangeTextCase(1); }},
    {"edtToFirstCase", Rule::Editable, [](C& c, F&) { c.ChangeTextCase(2); }},
    {"edtToAsName", Rule::Editable, [](C& c, F&) { c.ChangeTextCase(3); }},
    {"edtMarkToLower", Rule::Editable, [](C& c, F&) { c.ChangeTagCase(false); }},
    {"edtMarkToUpper", Rule::Editable, [](C& c, F&) { c.ChangeTagCase(true); }},
    {"edtSortAsc", Rule::Editable, [](C& c, F&) { c.SortLines(true); }},
    {"edtSortDesc", Rule::Editable, [](C& c, F&) { c.SortLines(false); }},
    {"edtDelSpaces", Rule::Editable, [](C& c, F&) { c.DeleteSpaces(); }},
    {"edtDelEmptyLines", Rule::Editable, [](C& c, F&) { c.DeleteEmptyLines(); }},
    {"edtDelWhiteSpaces", Rule::Editable, [](C& c, F&) { c.DeleteWhiteSpaces(); }},
    {"edtJoinParagraphs", Rule::Editable, [](C& c, F&) { c.JoinParagraphs(); }},
    {"edtSetLineLength", Rule::Editable, [](C& c, F&) { c.SetMaxLineLength(); }},
    {"edtDelPolishChar", Rule::PolishLetters, [](C& c, F&) { c.RemovePolishLetters(); }},
    {"edtDelMarks", Rule::Editable, [](C& c, F&) { c.StripTags(); }},
    {"edtDelAttribs", Rule::Editable, [](C& c, F&) { c.StripAttributes(true); }},
    {"edtDelAllAttribs", Rule::Editable, [](C& c, F&) { c.StripAttributes(false); }},
    {"edtInsDateTime", Rule::Editable, [](C& c, F&) { c.InsertDateTime(); }},
    {"edtInsertFile", Rule::Editable, [](C& c, F&) { c.InsertFile(); }},
    {"edtInsertFilePath", Rule::Editable, [](C& c, F&) { c.InsertFilePath(); }},
    {"edtDuplicateLine", Rule::Editable, [](C&, F& f) { platform::duplicateLine(*f.SciEditor); }},
    {"edtSelectCurrentLine", Rule::Editable, [](C& c, F&) { c.SelectCurrentLine(); }},
    {"edtSelInterQuotes", Rule::Always, [](C& c, F&) { c.SelectBetweenDelimiters(QString(), false); }},
    {"edtSelInterBrackets", Rule::Always, [](C& c, F&) { c.SelectBetweenDelimiters(QStringLiteral("{}}"), false); }},
    {"edtSelInterRndBrackets", Rule::Always, [](C& c, F&) { c.SelectBetweenDelimiters(QStringLiteral("())"), false); }},
    {"edtShowTips", Rule::Always, [](C& c, F&) { c.ShowCallTip(); }},
    {"commComment", Rule::NotReadOnly, [](C& c, F&) { c.ToggleComment(); }},
    {"commBlock", Rule::NotReadOnly, [](C& c, F&) { c.ToggleBlockComment(); }},
    {"usAddIndent", Rule::Editable, [](C&, F& f) { platform::indentSelection(*f.SciEditor); }},
    {"usDelIndent", Rule::Editable, [](C&, F& f) { platform::unindentSelection(*f.SciEditor); }},
    {"usFoldAll", Rule::Always, [](C&, F& f) { platform::toggleAllFolds(*f.SciEditor); }},
    {"usFoldCurrent", Rule::Always, [](C&, F& f) { platform::toggleFoldAt(*f.SciEditor, f.SciEditor->caretLineCharacter().line); }},
    {"usZoomIn", Rule::Editable, [](C&, F& f) { platform::zoomIn(*f.SciEditor); }},
    {"usZoomOut", Rule::Editable, [](C&, F& f) { platform::zoomOut(*f.SciEditor); }},
    {"usWordWrap", Rule::Always, nullptr},
    {"usShowWhiteSpaces", Rule::Always, nullptr},
    {"srSearch", Rule::Always, [](C& c, F&) { c.ShowSearch(false); }},
    {"srSearchAndReplace", Rule::NotReadOnly, [](C& c, F&) { c.ShowSearch(true); }},
    {"srSearchNext", Rule::Always, [](C& c, F&) { c.SearchAgain(false); }},
    {"srSearchPrev", Rule::Always, [](C& c, F&) { c.SearchAgain(true); }},
    {"srIncSearch", Rule::Never, nullptr},
    {"srGoTo", Rule::Always, [](C& c, F&) { c.GoToLine(); }},
    {"srNewBook", Rule::Always, [](C&, F& f) { platform::toggleLineBookmark(*f.SciEditor, f.SciEditor->caretLineCharacter().line); }},
    {"srNextBook", Rule::Always, [](C&, F& f) {
         // A negative result means no bookmark in that direction and the caret stays; otherwise
         // the caret goes to the start of the bookmarked line and that line is scrolled into view.
         const int line = platform::nextLineBookmark(*f.SciEditor, f.SciEditor->caretLineCharacter().line);
         if (line >= 0) { f.SciEditor->setCaretOffset(f.SciEditor->editDocument()->positions().offsetFromLineCharacter(line, 0)); f.SciEditor->ensureLineVisible(line); } }},
    {"srPrevBook", Rule::Always, [](C&, F& f) {
         const int line = platform::previousLineBookmark(*f.SciEditor, f.SciEditor->caretLineCharacter().line);
         if (line >= 0) { f.SciEditor->setCaretOffset(f.SciEditor->editDocument()->positions().offsetFromLineCharacter(line, 0)); f.SciEditor->ensureLineVisible(line); } }},
    {"srClearAll", Rule::Always, [](C&, F& f) { platform::clearLineBookmarks(*f.SciEditor); }},
};
// clang-format on

// Menus in depth-first order of the menu bar, and every action once in that order.
void collectActions(const QMenu* menu, QList<QAction*>& out) {
    // Separators are skipped; a submenu's own action is listed only when it has an object name,
    // then its items follow before the parent's next item, which gives the depth-first order. The
    // contains checks keep an action shared by two menus at its first place.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (QMenu* sub = a->menu()) {
            if (!a->objectName().isEmpty() && !out.contains(a))
                out << a;
            collectActions(sub, out);
        } else if (!out.contains(a)) {
            out << a;
        }
    }
}

} // namespace

// ---------------------------------------------------------------- construction

TEditCommands::TEditCommands(TfrmMain& form) : form_(form) {
    // The table's actions get their rules before anything can call UpdateActions.
    CreateActions();
    // Key presses come through the editor filter, middle-button clicks through the text area, and
    // resizes of the window through the form itself; eventFilter tells them apart by the watched
    // object.
    form_.SciEditor->installEditorEventFilter(this);
    form_.SciEditor->textArea()->installEventFilter(this);
    form_.installEventFilter(this);
    platform::setSymbolMarginWidth(*form_.SciEditor, 14);
    // Call tips for a language are loaded only while automatic hints are on.
    form_.LoadCallTips = [this](const QString& language) {
        if (Settings().EnableAutoHints)
            tips_.Load(language);
    };

    // Status bar: hints, INS, CAPS, NUM, size, caret (their widths are the panels' own).
    for (int i = 0; i < 6; ++i) {
        // Panels 1 to 3 show fixed INS, CAPS and NUM captions, centred and framed; panel 4 is
        // framed for the size, and panel 0 holds the hints.
        QLabel* panel = form_.StatusPanels[i];
        if (i >= 1 && i <= 3) {
            panel->setAlignment(Qt::AlignCenter);
            panel->setText(i == 1 ? QStringLiteral("INS") : i == 2 ? QStringLiteral("CAPS") : QStringLiteral("NUM"));
            panel->setFrameShape(QFrame::Panel);
        }
        if (i == 4)
            panel->setFrameShape(QFrame::Panel);
        if (i == 0)
            panel->setObjectName(QStringLiteral("sbHint"));
    }
    // The hint panel may grow to half the window, but never less than 360 pixels: 1000 pixels wide
    // gives 500, 600 gives 360. eventFilter recomputes this on every resize.
    form_.StatusPanels[0]->setMaximumWidth(std::max(360, form_.width() / 2));
    connect(form_.SciEditor, &platform::EditView::cursorPositionChanged, this, &TEditCommands::UpdateStatusBar);
    connect(form_.SciEditor, &platform::EditView::textChanged, this, &TEditCommands::UpdateStatusBar);

    // The window calls this updater to refresh the enabled states of the table's actions.
    form_.AddCommandUpdater([this] { UpdateActions(); });
}

TEditCommands::~TEditCommands() {
    // The filters are removed only while the editor still exists.
    if (form_.SciEditor) {
        form_.SciEditor->removeEditorEventFilter(this);
        form_.SciEditor->textArea()->removeEventFilter(this);
    }
    // The window keeps a no-op loader instead of one that reaches into this object's tips after it
    // is gone.
    form_.LoadCallTips = [](const QString&) {};
}

void TEditCommands::CreateActions() {
    for (const TEditBinding& row : kEditBindings) {
        QAction* a = form_.Action(QString::fromLatin1(row.Name));
        // Each name in the table has to be an action of the window's table.
        Q_ASSERT(a);
        a->setProperty("mi_rule", int(row.Enabled));
        if (row.Run) {
            auto run = row.Run;
            // After each command the enabled states are refreshed, since it may change the
            // selection, the undo stack or the text.
            connect(a, &QAction::triggered, this, [this, run] {
                run(*this, form_);
                UpdateActions();
            });
        }
    }
    // Tab and Shift+Tab stay the editor's own keys (which indent a selection the same way), so that
    // typing a tab and moving the focus between the side panels keep working; the menu shows them.
    for (const char* name : {"usAddIndent", "usDelIndent"})
        form_.Action(QString::fromLatin1(name))->setShortcutContext(Qt::WidgetShortcut);

    // This listens to toggled, so UpdateActions blocks the action's signals while it syncs the
    // tick, or the wrap would be set again.
    connect(form_.Action(QStringLiteral("usWordWrap")), &QAction::toggled, this, [this](bool on) {
        form_.SciEditor->setWrap(on ? platform::EditWrap::Word : platform::EditWrap::None);
    });
    // The flag is flipped here and saved to the settings; line breaks show only when white space
    // shows and ShowEOLAsWhiteSpace is on as well.
    connect(form_.Action(QStringLiteral("usShowWhiteSpaces")), &QAction::triggered, this, [this] {
        showWhiteSpace_ = !showWhiteSpace_;
        Settings().ShowWhiteSpaces = showWhiteSpace_;
        form_.SciEditor->setWhitespaceVisible(showWhiteSpace_);
        form_.SciEditor->setLineBreaksVisible(showWhiteSpace_ && Settings().ShowEOLAsWhiteSpace);
        UpdateActions();
    });
}

void TEditCommands::ApplyConfiguration() {
    showWhiteSpace_ = Settings().ShowWhiteSpaces;
    // Call tips are reloaded for the active document's language, since the auto-hints setting may
    // have changed.
    if (const TMirexDocument* doc = form_.ActiveDocument())
        form_.LoadCallTips(doc->Language);
    // A key of several actions belongs to the first in the menus' order (depth first); the others lose
    // it, or Qt would run none of them.
    QList<QAction*> ordered;
    for (QAction* top : form_.menuBar()->actions())
        if (top->menu())
            collectActions(top->menu(), ordered);
    for (QAction* a : form_.Actions())
        if (!ordered.contains(a))
            ordered << a;
    QSet<QKeySequence> taken;
    for (QAction* a : ordered) {
        const QKeySequence key = a->shortcut();
        if (key.isEmpty())
            continue;
        // Example: if two actions both carry Ctrl+L, the one met first in the order keeps it and
        // the later one is left without a key.
        if (taken.contains(key)) {
            a->setShortcut(QKeySequence());
            continue;
        }
        taken.insert(key);
        // The editor's own binding of the key would swallow it (Ctrl+L, Ctrl+D, Ctrl+T, Ctrl+Y ...).
        if (a->shortcutContext() != Qt::WidgetShortcut)
            form_.SciEditor->removeKeyBinding(key[0].toCombined());
    }
    UpdateActions();
}

// ---------------------------------------------------------------- states

bool TEditCommands::readOnly() const {
    // With no active document everything counts as read-only; either the document record's flag or
    // the editor document's own flag is enough.
    const TMirexDocument* doc = form_.ActiveDocument();
    return !doc || doc->ReadOnly || doc->Doc.isReadOnly();
}

// Page 0 of pcMain is the code page.
bool TEditCommands::editable() const { return form_.pcMain->currentIndex() == 0 && !readOnly(); }

void TEditCommands::UpdateActions() {
    platform::EditView* e = form_.SciEditor;
    const bool selection = e->hasSelectedText();
    for (QAction* a : form_.Actions()) {
        const QVariant rule = a->property("mi_rule");
        // Actions without a rule belong to other command sets and are left alone.
        if (!rule.isValid())
            continue;
        bool on = true;
        switch (Rule(rule.toInt())) {
        case Rule::Always: on = true; break;
        case Rule::Never: on = false; break;
        case Rule::Editable: on = editable(); break;
        case Rule::NotReadOnly: on = !readOnly(); break;
        case Rule::Selection: on = selection; break;
        case Rule::SelectionWritable: on = selection && !readOnly(); break;
        case Rule::CanPaste: on = !readOnly() && form_.pcMain->currentIndex() == 0; break;
        case Rule::CanUndo: on = e->isUndoAvailable(); break;
        case Rule::CanRedo: on = e->isRedoAvailable(); break;
        case Rule::HasText: on = e->editDocument() && e->editDocument()->byteLength() > 0; break;
        case Rule::PolishLetters:
            on = selection && Settings().SrcCharacters.size() == Settings().DstCharacters.size() && !readOnly();
            break;
        }
        a->setEnabled(on);
    }
    // setChecked does not emit triggered, so this cannot flip the flag again.
    if (QAction* ws = form_.Action(QStringLiteral("usShowWhiteSpaces")))
        ws->setChecked(showWhiteSpace_);
    if (QAction* wrap = form_.Action(QStringLiteral("usWordWrap"))) {
        // Blocked because toggled would set the editor's wrap again.
        const QSignalBlocker block(wrap);
        wrap->setChecked(e->wrap() != platform::EditWrap::None);
    }
    const QString caption = form_.WindowCaption();
    // The title is set only when it differs, as this runs after every command.
    if (form_.windowTitle() != caption)
        form_.setWindowTitle(caption);
    UpdateStatusBar();
}

void TEditCommands::UpdateStatusBar() {
    platform::EditView* e = form_.SciEditor;
    // INS is raised while typing replaces (the Insert key's state); the lock keys' states are not
    // offered to programs here, so their panels stay raised. This runs on every key and caret move:
    // a panel is touched only when its look changes (setting a frame repaints and re-measures it).
    auto paint = [](QLabel* panel, bool raised) {
        // Raised panels get the disabled text colour and sunken ones the active colour; frame and
        // palette are set only when they differ.
        const QFrame::Shadow shadow = raised ? QFrame::Raised : QFrame::Sunken;
        if (panel->frameShadow() != shadow)
            panel->setFrameShadow(shadow);
        const QColor text = QApplication::palette().color(raised ? QPalette::Disabled : QPalette::Active,
                                                          QPalette::WindowText);
        if (panel->palette().color(QPalette::WindowText) != text) {
            QPalette pal = panel->palette();
            pal.setColor(QPalette::WindowText, text);
            panel->setPalette(pal);
        }
    };
    paint(form_.StatusPanels[1], e->overwriteMode());
    paint(form_.StatusPanels[2], true);
    paint(form_.StatusPanels[3], true);
    // The size of the file the text makes: UTF-8 as it is held, UTF-16 two bytes a unit, the 8-bit code
    // pages one byte a character.
    const platform::EditDocument* doc = e->editDocument();
    const TMirexDocument* record = form_.ActiveDocument();
    const uint8_t codePage = record ? record->CodePage : cpUnknown;
    // For six letters, four of them two bytes in UTF-8, this gives 10 for UTF-8, 12 for UTF-16 and
    // 6 for an 8-bit code page; with no document it is 0.
    const qint64 bytes = !doc                   ? 0
                         : codePage == cpUtf8  ? qint64(doc->byteLength())
                         : codePage == cpUtf16 ? 2 * doc->positions().length()
                                               : doc->positions().length();
    form_.StatusPanels[4]->setText(SizeStatusText(bytes));
    // The caret panel changes only while the code page shows; line and column are shown from 1.
    if (form_.pcMain->currentIndex() == 0) {
        const platform::LineCharacter lc = e->caretLineCharacter();
        form_.StatusPanels[5]->setText(CaretStatusText(int(lc.character) + 1, lc.line + 1));
    }
}

// ---------------------------------------------------------------- other commands

void TEditCommands::InsertDateTime() {
    const TSettings& s = Settings();
    // The formatted current date and time take the place of the selection.
    form_.SciEditor->replaceSelection(
        FormatInsertDateTime(s.InsertDateTimeFormat, QDateTime::currentDateTime(), s.UseEnglishTimeFormat));
}

void TEditCommands::InsertFile() {
    // A cancelled dialog gives an empty name and nothing is inserted.
    const QString name = platform::chooseOpenFile(&form_, QStringLiteral("Wstaw zawartość pliku"), Settings().WorkPath,
                                                  DialogFilterForQt(Settings().DialogFilter));
    if (name.isEmpty())
        return;
    QFile f;
    if (!OpenDocumentFileForReading(&form_, f, name))
        return;
    // The read is limited to kMaxDocumentFileBytes; a failed read is reported and nothing is
    // inserted.
    const platform::WholeFile read = platform::readOpenedFile(f, kMaxDocumentFileBytes);
    if (!read.ok()) {
        ReportUnreadFile(&form_, name, read, QStringLiteral("Nic nie zostało wstawione."));
        return;
    }
    // The bytes are decoded with the document settings, and the text replaces the selection.
    form_.SciEditor->replaceSelection(DecodeDocumentBytes(read.bytes, name, Settings()).Text);
}

void TEditCommands::InsertFilePath() {
    // The filter is built once, on the first call.
    static const QString filter = DialogFilterForQt(QStringLiteral(
        "Pliki WWW (*.htm*;*.xhtml;*.php;*.css;*.asp;*.js;*.xml)|*.htm*;*.xhtml;*.php;*.css;*.asp;*.js;*.xml|"
        "Pliki graficzne (*.jpg;*.gif;*.bmp;*.png;*.tif)|*.jpg;*.gif;*.bmp;*.png;*.tif|"
        "Inne pliki (*.rar;*.zip;*.exe;*.tar;*.mp3)|*.rar;*.zip;*.exe;*.tar;*.mp3|Wszystkie pliki (*.*)|*.*"));
    const TMirexDocument* doc = form_.ActiveDocument();
    // The dialog starts in the folder of the active document's file, or in WorkPath when the
    // document has no file name.
    const QString start = doc && !doc->FileName.isEmpty() ? QFileInfo(doc->FileName).absolutePath() : Settings().WorkPath;
    const QString name = platform::chooseOpenFile(&form_, QStringLiteral("Wstaw ścieżkę do pliku"), start, filter);
    if (name.isEmpty())
        return;
    // With a saved document the path is relative to its folder, so /site/a/index.html and
    // /site/img/x.png give ../img/x.png; otherwise the full path goes in. Backslashes become
    // forward slashes either way.
    QString path = doc && !doc->FileName.isEmpty() ? QDir(QFileInfo(doc->FileName).absolutePath()).relativeFilePath(name) : name;
    form_.SciEditor->replaceSelection(path.replace(u'\\', u'/'));
}

void TEditCommands::SelectCurrentLine() {
    platform::EditView* e = form_.SciEditor;
    const platform::EditDocument* doc = e->editDocument();
    if (!doc)
        return;
    const int line = e->caretLineCharacter().line;
    const int64_t start = doc->positions().offsetFromLineCharacter(line, 0);
    // The selection runs from the start of the caret's line over the length lineText returns for
    // it.
    e->setSelectionOffsets(start, start + doc->lineText(line).size());
}

void TEditCommands::ShowCallTip() {
    platform::EditView* e = form_.SciEditor;
    const TMirexDocument* doc = form_.ActiveDocument();
    if (!doc)
        return;
    const int64_t caret = e->caretOffset();
    // Only up to 256 characters before the caret are searched for the word, and the tip is
    // anchored where that word starts.
    const int64_t from = std::max<int64_t>(0, caret - 256);
    const QString before = doc->Doc.text().mid(from, caret - from);
    const QString word = tips_.WordBefore(before, before.size());
    showCallTips(word, caret - word.size());
}

void TEditCommands::showCallTips(const QString& word, int64_t at) {
    QStringList tips = tips_.TipsFor(word);
    // Long tips (a start tag with every attribute) are wrapped so they stay inside the window.
    for (QString& tip : tips)
        tip = WrapLines(tip, 90).replace(QStringLiteral("\r\n"), QStringLiteral("\n    "));
    if (!tips.isEmpty())
        platform::showCallTip(*form_.SciEditor, at, tips.join(u'\n'));
}

void TEditCommands::offerCallTipWhileTyping(QChar typed) {
    // Runs only when automatic hints are on and the typed character is the first character of
    // ParametersStart.
    if (!Settings().EnableAutoHints || tips_.ParametersStart.isEmpty() || typed != tips_.ParametersStart[0])
        return;
    platform::EditView* e = form_.SciEditor;
    const TMirexDocument* doc = form_.ActiveDocument();
    if (!doc || e->hasSelectedText())
        return;
    // Only the end of the text before the caret: typing never copies the whole document.
    const int64_t caret = e->caretOffset();
    const intptr_t to = doc->Doc.positions().positionFromOffset(caret);
    // At most 1024 characters before the caret are read.
    const QString before = doc->Doc.textRange(std::max<intptr_t>(0, to - 1024), to);
    const QString word = tips_.WordBefore(before, before.size());
    if (tips_.TipsFor(word).isEmpty())
        return;
    // The key is the editor's to insert (or the pair closer's): the tip follows once it is in.
    const QPointer<platform::EditView> view(e);
    const int64_t at = caret - word.size();
    // Queued so it runs after the key has been handled; it shows the tips only if the view still
    // exists, is still the window's editor and the caret has moved past the word's start.
    QMetaObject::invokeMethod(
        this,
        [this, view, word, at] {
            if (view && view == form_.SciEditor && view->caretOffset() > at)
                showCallTips(word, at);
        },
        Qt::QueuedConnection);
}

void TEditCommands::ToggleComment() {
    platform::EditView* e = form_.SciEditor;
    TMirexDocument* doc = form_.ActiveDocument();
    if (!doc || readOnly())
        return;
    int64_t anchor = 0, caret = 0;
    e->selectionOffsets(anchor, caret);
    const platform::EditPositions& pos = doc->Doc.positions();
    const int first = pos.lineCharacterFromOffset(std::min(anchor, caret)).line;
    platform::LineCharacter lastLc = pos.lineCharacterFromOffset(std::max(anchor, caret));
    int last = lastLc.line;
    if (lastLc.character == 0 && last > first)
        --last;
    const int64_t start = pos.offsetFromLineCharacter(first, 0);
    const int64_t end = pos.offsetFromLineCharacter(last, 0) + doc->Doc.lineText(last).size();
    // The selection grows to whole lines before the text is read.
    e->setSelectionOffsets(start, end);
    const QString lines = e->selectedText();
    const QString after = ToggleLineComment(lines, doc->Language);
    // When the text changes, the new lines stay selected so toggling again acts on the same lines;
    // when it does not, nothing is replaced.
    if (after != lines) {
        e->replaceSelection(after);
        e->setSelectionOffsets(start, start + after.size());
    }
}

void TEditCommands::ToggleBlockComment() {
    platform::EditView* e = form_.SciEditor;
    TMirexDocument* doc = form_.ActiveDocument();
    if (!doc || readOnly())
        return;
    // With no selection the word "Komentarz" is inserted and its nine characters selected, so the
    // comment marks wrap it.
    if (!e->hasSelectedText()) {
        const int64_t at = e->caretOffset();
        e->replaceSelection(QStringLiteral("Komentarz"));
        e->setSelectionOffsets(at, at + 9);
    }
    onSelection([&](const QString& t) { return mirex::ToggleBlockComment(t, doc->Language); });
}

void TEditCommands::GoToLine() {
    platform::EditView* e = form_.SciEditor;
    const platform::EditDocument* doc = e->editDocument();
    if (!doc)
        return;
    const int lines = std::max(1, doc->lineCount());
    const std::optional<QString> answer = InputQuery(&form_, QStringLiteral("Idź do..."),
                                                     QStringLiteral("Podaj numer linii (1-%1)").arg(lines),
                                                     QString::number(lines));
    if (!answer)
        return;
    // GoToLineTarget gives a line counted from 1, and the editor counts from 0; a cancelled query
    // moves nothing.
    const int line = GoToLineTarget(*answer, lines) - 1;
    e->setCaretOffset(doc->positions().offsetFromLineCharacter(line, 0));
    e->ensureLineVisible(line);
    e->setFocus();
}

// ---------------------------------------------------------------- typing and the mouse

bool TEditCommands::handleKeyPress(QKeyEvent* e) {
    platform::EditView* view = form_.SciEditor;
    TMirexDocument* doc = form_.ActiveDocument();
    // Returning true swallows the key; a read-only or missing document leaves every key to the
    // editor.
    if (!doc || readOnly())
        return false;
    // The caret's line shows, unfolded when it lay in a folded block. Only a line that does not show
    // is asked for: the ask repaints the whole view (and, with lazy wrapping, wraps again), on every key.
    if (const int line = view->caretLineCharacter().line; !view->isLineShown(line))
        view->ensureLineVisible(line);
    const QString typed = e->text();
    // Backspace with no modifier goes to autoClosePair with a null character; only there can a
    // just-made pair be removed.
    if (e->key() == Qt::Key_Backspace && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
        return autoClosePair(e, QChar());
    // Only keys that type exactly one character without Ctrl or Alt go further.
    if (typed.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    offerCallTipWhileTyping(typed[0]);
    if (autoClosePair(e, typed[0]))
        return true;
    const TSettings& s = Settings();
    const QString language = doc->Language.toUpper();
    // The language is compared in upper case, so "html", "php" and "xml" count as markup too.
    const bool markup = language == u"HTML" || language == u"PHP" || language == u"XML";
    const QChar c = typed[0];
    // Tags are not closed while text is selected.
    if (view->hasSelectedText())
        return false;
    // The text before the caret as far back as a tag can reach.
    auto textBefore = [&](int64_t reach) {
        const int64_t caret = view->caretOffset();
        const platform::EditPositions& pos = doc->Doc.positions();
        const intptr_t to = pos.positionFromOffset(caret);
        const intptr_t from = std::max<intptr_t>(0, to - intptr_t(reach));
        QString t = doc->Doc.textRange(from, to);
        // A range cut inside a character starts with what is left of it; that is no "<".
        return t;
    };
    // The closing tag is put in at the caret first and the key is not swallowed, so the editor
    // still types the ">".
    if (c == u'>' && s.AutoCloseMarks && markup) {
        const QString close = AutoCloseTagFor(textBefore(16384));
        if (!close.isEmpty())
            view->insertAtCaret(close);
        return false;
    }
    // Here the key is swallowed: the "/" and the rest of the closing tag replace the selection
    // together. Up to 1<<20 positions before the caret are looked at.
    if (c == u'/' && s.AutoCloseSlash && markup) {
        const QString before = textBefore(1 << 20);
        const QString rest = AutoCloseSlashFor(before);
        if (!rest.isEmpty()) {
            view->replaceSelection(u'/' + rest);
            return true;
        }
        return false;
    }
    return false;
}

bool TEditCommands::autoClosePair(QKeyEvent* e, QChar c) {
    const TSettings& s = Settings();
    platform::EditView* view = form_.SciEditor;
    TMirexDocument* doc = form_.ActiveDocument();
    // The pair position is cleared on every call, so a backspace removes both characters only as
    // the very next key after the pair was made.
    const int64_t opened = std::exchange(pairOpenedAt_, -1);
    if (view->hasSelectedText())
        return false;
    const platform::LineCharacter at = view->caretLineCharacter();
    const QString line = doc->Doc.lineText(at.line);
    const QChar prev = at.character > 0 && at.character <= line.size() ? line[at.character - 1] : QChar();
    const QChar next = at.character >= 0 && at.character < line.size() ? line[at.character] : QChar();
    const int64_t caret = view->caretOffset();
    auto closerOf = [](QChar open) {
        switch (open.unicode()) {
        case u'(': return QChar(u')');
        case u'[': return QChar(u']');
        case u'{': return QChar(u'}');
        case u'"': return QChar(u'"');
        case u'\'': return QChar(u'\'');
        default: return QChar();
        }
    };
    auto inWord = [](QChar ch) { return ch.isLetterOrNumber() || ch == u'_'; };

    // Backspace right after an opening character whose closing one still follows removes both.
    if (e->key() == Qt::Key_Backspace) {
        // Example: "(" typed at offset 10 gives "()" with the caret at 11 and the pair position
        // 10; a backspace right after finds "(" before and ")" after the caret and removes both
        // from offset 10.
        if (opened >= 0 && caret == opened + 1 && !prev.isNull() && closerOf(prev) == next && !next.isNull()) {
            doc->Doc.removeText(opened, 2);
            view->setCaretOffset(opened);
            return true;
        }
        return false;
    }
    const bool quote = c == u'"' || c == u'\'';
    const bool brace = c == u'(' || c == u'[' || c == u'{';
    const bool closing = c == u')' || c == u']' || c == u'}';
    // Quotes follow AutoCloseQuotes, brackets and their closers follow AutoCloseBraces, and any
    // other character is left to the editor.
    if ((quote && !s.AutoCloseQuotes) || ((brace || closing) && !s.AutoCloseBraces) || (!quote && !brace && !closing))
        return false;
    // The closing character already there is typed over, not doubled.
    if ((quote || closing) && next == c) {
        view->setCaretOffset(caret + 1);
        return true;
    }
    // A closing bracket never makes a pair; no pair is made before a letter, digit or underscore,
    // and no quote pair after one, so the quote of "don't" stays single.
    if (closing || inWord(next) || (quote && inWord(prev)))
        return false;
    // The pair replaces the selection and the caret goes between the two characters.
    view->replaceSelection(QString(c) + closerOf(c));
    view->setCaretOffset(caret + 1);
    pairOpenedAt_ = caret;
    return true;
}

bool TEditCommands::eventFilter(QObject* watched, QEvent* event) {
    // The window's events only refit the hint panel and are never swallowed.
    if (watched == &form_) {
        if (event->type() == QEvent::Resize)
            form_.StatusPanels[0]->setMaximumWidth(std::max(360, form_.width() / 2));
        return false;
    }
    // Key presses from any part of the current editor go to handleKeyPress, whose result decides
    // whether they are swallowed.
    if (event->type() == QEvent::KeyPress && platform::EditView::of(watched) == form_.SciEditor)
        return handleKeyPress(static_cast<QKeyEvent*>(event));
    if (watched == form_.SciEditor->textArea()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Other mouse buttons keep their usual handling.
            if (me->button() != Qt::MiddleButton)
                return false;
            // The middle button selects between quotes; it never pastes the X selection.
            if (event->type() == QEvent::MouseButtonPress) {
                form_.SciEditor->setCaretOffset(platform::offsetAt(*form_.SciEditor, me->position().toPoint()));
                SelectBetweenDelimiters(QString(), me->modifiers().testFlag(Qt::ControlModifier));
            }
            return true;
        }
    }
    return false;
}

} // namespace mirex
