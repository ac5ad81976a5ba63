// The text tools applied from mirex2's window: to the selection, to the selection else the whole text,
// or to the whole text, the result put back as one undo step.
#include "edit_commands.h"

#include "code_pages.h"
#include "files_man.h"
#include "ini_man.h"
#include "input_box.h"
#include "main_commands.h"
#include "main_form.h"
#include "msg_box.h"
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

// ---------------------------------------------------------------- applying tools

void TEditCommands::onSelection(const std::function<QString(const QString&)>& tool) {
    // Runs the tool on the selected text and puts the result in its place; nothing happens when
    // there is no selection or the document is read-only.
    platform::EditView* e = form_.SciEditor;
    if (!e->hasSelectedText() || readOnly())
        return;
    const QString before = e->selectedText();
    const QString after = tool(before);
    // An unchanged result returns here, so the document gets no empty undo step and the selection
    // stays as it was.
    if (after == before)
        return;
    int64_t anchor = 0, caret = 0;
    // Anchor and caret come in either order. For a selection dragged backwards (anchor 20, caret
    // 10), start is 10, and a result "ABC" ends up selected from 10 to 13.
    e->selectionOffsets(anchor, caret);
    const int64_t start = std::min(anchor, caret);
    e->replaceSelection(after);
    // The new text stays selected, as the tool found it.
    e->setSelectionOffsets(start, start + after.size());
}

// With no selection the whole text is selected first, and onSelection then makes its usual checks.
// In a read-only document the text is still selected, but it is left unchanged.
void TEditCommands::onSelectionElseAll(const std::function<QString(const QString&)>& tool) {
    if (!form_.SciEditor->hasSelectedText())
        form_.SciEditor->selectAll();
    onSelection(tool);
}

// Runs the tool on the document's full text, ignoring any selection. The caret and the first
// visible line are restored afterwards so the view does not jump. The caret is clamped to the new
// length: a caret at 500 in a result of 300 characters goes to 300.
void TEditCommands::onWholeText(const std::function<QString(const QString&)>& tool) {
    TMirexDocument* doc = form_.ActiveDocument();
    if (!doc || readOnly())
        return;
    const QString before = doc->Doc.text();
    const QString after = tool(before);
    if (after == before)
        return;
    platform::EditView* e = form_.SciEditor;
    const int64_t caret = e->caretOffset();
    const int top = e->firstVisibleLine();
    doc->Doc.replaceText(after);
    e->setCaretOffset(std::min<int64_t>(caret, after.size()));
    e->setFirstVisibleLine(top);
}

// Only the selected text changes case; `kind` is passed on unchanged.
void TEditCommands::ChangeTextCase(int kind) {
    onSelection([kind](const QString& t) { return mirex::ChangeTextCase(t, kind); });
}

// Tag case is always changed in the whole document, whatever is selected.
void TEditCommands::ChangeTagCase(bool upper) {
    onWholeText([upper](const QString& t) { return mirex::ChangeTagCase(t, upper); });
}

void TEditCommands::SortLines(bool ascending) {
    onSelection([ascending](const QString& t) { return mirex::SortLines(t, ascending); });
}

// These four tools fall back to the whole text when nothing is selected. JoinParagraphs needs a
// selection.
void TEditCommands::DeleteSpaces() { onSelectionElseAll([](const QString& t) { return mirex::DeleteSpaces(t); }); }
void TEditCommands::DeleteEmptyLines() { onSelectionElseAll([](const QString& t) { return mirex::DeleteEmptyLines(t); }); }
void TEditCommands::DeleteWhiteSpaces() { onSelectionElseAll([](const QString& t) { return mirex::DeleteWhiteSpaces(t); }); }
void TEditCommands::StripTags() { onSelectionElseAll([](const QString& t) { return mirex::StripTags(t); }); }
void TEditCommands::JoinParagraphs() { onSelection([](const QString& t) { return mirex::JoinParagraphs(t); }); }

void TEditCommands::StripAttributes(bool keepListed) {
    // LeaveAttributes is held in the "a=b=" form that the settings reading produces. It is copied
    // here and captured by value.
    const QString held = Settings().LeaveAttributes;
    onSelectionElseAll([=](const QString& t) { return mirex::StripAttributes(t, keepListed, held); });
}

void TEditCommands::RemovePolishLetters() {
    const TSettings& s = Settings();
    // The two strings map characters by position, so strings of different lengths stop the tool
    // with an error before any text is touched.
    if (s.SrcCharacters.size() != s.DstCharacters.size()) {
        MessageBox(&form_, QStringLiteral("Ciągi konwertujące mają różną długość. Sprawdź plik konfiguracyjny."),
                   QStringLiteral("Błąd usuwania polskich znaków"), MsgIcon::Error);
        return;
    }
    // The lambda holds a reference to the settings object that Settings() returns.
    onSelection([&](const QString& t) { return mirex::RemovePolishLetters(t, s.SrcCharacters, s.DstCharacters); });
}

// The prompt is filled in with the editor's current edge column. Cancelling returns without any
// change.
void TEditCommands::SetMaxLineLength() {
    const std::optional<QString> answer =
        InputQuery(&form_, QStringLiteral("Ustal długość linii"), QStringLiteral("Podaj maksymalną długość linii (w znakach):"),
                   QString::number(platform::edgeColumn(*form_.SciEditor)));
    if (!answer)
        return;
    bool ok = false;
    // Surrounding spaces are trimmed before parsing, so " 80 " gives 80. Text that is not a
    // number, and zero or negative values, are rejected with a message.
    const int length = answer->trimmed().toInt(&ok);
    if (!ok || length <= 0) {
        MessageBox(&form_, QStringLiteral("Podana długość jest nieprawidłowa!"), QStringLiteral("Błąd"), MsgIcon::Error);
        return;
    }
    onWholeText([length](const QString& t) { return WrapLines(t, length); });
}

// Only the selection moves here and no text changes, so there is no read-only check. The range
// comes from DelimitedRange around the caret.
void TEditCommands::SelectBetweenDelimiters(const QString& delimiters, bool inclusive) {
    TMirexDocument* doc = form_.ActiveDocument();
    if (!doc)
        return;
    const QString text = doc->Doc.text();
    const TTextRange r = DelimitedRange(text, form_.SciEditor->caretOffset(), delimiters, inclusive);
    form_.SciEditor->setSelectionOffsets(r.Start, r.End);
}

} // namespace mirex
