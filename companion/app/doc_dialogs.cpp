// The document dialogs' commands and the run of the search across documents.
#include "doc_dialogs.h"

#include "edit_commands.h"
#include "frm_meta.h"
#include "main_commands.h"
#include "main_form.h"
#include "msg_box.h"
#include "results_panel.h"
#include "search_ex.h"
#include "settings.h"
#include "swaps.h"
#include "text_tools.h"

#include "EditDocument.h"
#include "EditView.h"
#include "StandardDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>

namespace mirex {

namespace {

// Returns the action already registered under the name, or adds one with a Latin-1 name and
// category, a UTF-8 caption and an empty key sequence when no key text is given.
QAction* actionFor(TfrmMain& form, const char* name, const char* caption, const char* category, const char* key) {
    // Another unit may have made it already; then it is only connected here.
    if (QAction* a = form.Action(QString::fromLatin1(name)))
        return a;
    return form.AddAction(QString::fromLatin1(name), QString::fromUtf8(caption), QString::fromLatin1(category),
                          key ? QKeySequence(QString::fromLatin1(key)) : QKeySequence());
}

// Does nothing for a null menu, and adds an action only once, so a menu that already holds it
// stays unchanged.
void addToMenu(QMenu* menu, QAction* a) {
    if (menu && !menu->actions().contains(a))
        menu->addAction(a);
}

// Hourglass while one document is searched; messages run around it so the window repaints.
struct TBusyDocument {
    // The paint events run right after the cursor changes so the hourglass shows; user input is
    // held back so no command can run in the middle of a search.
    TBusyDocument() {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~TBusyDocument() {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
};

} // namespace

// The dialogs object is a child of the form, which owns it; DocumentDialogsOf returns the first
// such direct child, or null before installation.
TDocumentDialogs* InstallDocumentDialogs(TfrmMain& form) { return new TDocumentDialogs(form); }

TDocumentDialogs* DocumentDialogsOf(const TfrmMain& form) {
    return form.findChild<TDocumentDialogs*>(QString(), Qt::FindDirectChildrenOnly);
}

// Each action goes to a fallback menu when its menu is absent: the swaps go to mnEdit when there
// is no mnTextTools, and meta goes to mnXHTML when there is no mnInserts.
TDocumentDialogs::TDocumentDialogs(TfrmMain& form) : QObject(&form), form_(form) {
    QAction* search = actionFor(form, "srAdvSearch", "Wyszukiwanie zaawansowane...", "Search", "Ctrl+Shift+F");
    QAction* swaps = actionFor(form, "usSwaps", "Podmianki...", "Edit", nullptr);
    QAction* meta = actionFor(form, "insMeta", "Sekcja <meta>", "Inserts", nullptr);
    addToMenu(form.mnSearching, search);
    QMenu* tools = form.findChild<QMenu*>(QStringLiteral("mnTextTools"));
    addToMenu(tools ? tools : form.mnEdit, swaps);
    QMenu* inserts = form.findChild<QMenu*>(QStringLiteral("mnInserts"));
    addToMenu(inserts ? inserts : form.mnXHTML, meta);
    connect(search, &QAction::triggered, this, &TDocumentDialogs::srAdvSearchExecute);
    connect(swaps, &QAction::triggered, this, &TDocumentDialogs::usSwapsExecute);
    connect(meta, &QAction::triggered, this, &TDocumentDialogs::insMetaExecute);
}

TfrmMeta* TDocumentDialogs::MetaDialog() const { return meta_; }
TfrmSwap* TDocumentDialogs::SwapDialog() const { return swap_; }
TfrmSearchEx* TDocumentDialogs::SearchDialog() const { return search_; }

// insMetaExecute also checks the action's visibility, so the shortcut of a hidden action does
// nothing.
void TDocumentDialogs::ApplyConfiguration() {
    if (QAction* meta = form_.Action(QStringLiteral("insMeta")))
        meta->setVisible(Settings().EnableMetaCreator);
}

// The names are in tab order, so index i of the dialog's rows is tab i; this is what RunSearchEx
// relies on for tickedTabs.
QStringList TDocumentDialogs::DocumentNames() const {
    QStringList names;
    for (int tab = 0; tab < form_.DocumentCount(); ++tab) {
        const TMirexDocument* d = form_.Document(tab);
        names << (d->FileName.isEmpty() ? UntitledName : d->FileName);
    }
    return names;
}

// ---------------------------------------------------------------- meta section

void TDocumentDialogs::insMetaExecute() {
    QAction* action = form_.Action(QStringLiteral("insMeta"));
    TMirexDocument* doc = form_.ActiveDocument();
    // The command does nothing when there is no document, when the action is missing or hidden, or
    // when the document is read-only.
    if (!doc || !action || !action->isVisible())
        return;
    if (doc->ReadOnly || doc->Doc.isReadOnly())
        return;
    // The dialog is made on first use, kept for later calls and owned by the form.
    if (!meta_) {
        meta_ = new TfrmMeta(&form_);
    }
    // The text before the dialog is kept so the document is replaced only when it was accepted and
    // something actually changed; FinishHead runs even after Cancel.
    const QString before = doc->Doc.text();
    meta_->DocumentText = before;
    meta_->DocumentFileName = doc->FileName;
    meta_->TabWidth = form_.SciEditor->tabWidth();
    meta_->ParseHead();
    const bool ok = platform::runModalDialog(meta_, QStringLiteral("TfrmMeta"));
    meta_->FinishHead();
    if (ok && meta_->DocumentText != before)
        doc->Doc.replaceText(meta_->DocumentText);
}

// ---------------------------------------------------------------- replacement lists

void TDocumentDialogs::usSwapsExecute() {
    if (!swap_)
        swap_ = new TfrmSwap(&form_);
    TMirexDocument* doc = form_.ActiveDocument();
    // The document is taken before the modal run, and nothing is applied when the dialog is
    // cancelled, when there is no document or when it is read-only.
    if (!platform::runModalDialog(swap_, QStringLiteral("TfrmSwap")))
        return;
    if (!doc || doc->ReadOnly || doc->Doc.isReadOnly())
        return;
    ApplySwaps(*form_.SciEditor, swap_->PairText(), swap_->chbCase->isChecked());
}

// ---------------------------------------------------------------- search across documents

void TDocumentDialogs::srAdvSearchExecute() {
    if (!search_)
        search_ = new TfrmSearchEx(&form_);
    // A selection in the editor becomes the search text.
    if (form_.SciEditor->hasSelectedText())
        search_->memSrchText->setPlainText(form_.SciEditor->selectedText());
    search_->RefreshFileList(DocumentNames());
    const bool run = platform::runModalDialog(search_, QStringLiteral("TfrmSearchEx"));
    // SearchTag is reset whether the dialog was accepted or cancelled.
    if (form_.EditCommands())
        form_.EditCommands()->SearchTag = 0;
    if (run)
        RunSearchEx(search_->Request(), search_->CheckedRows());
}

void TDocumentDialogs::RunSearchEx(const TSearchExRequest& request, const std::vector<bool>& tickedTabs) {
    const TSearchPattern pattern(request.Text, request.Options);
    // An invalid pattern stops the run with its error text before any tab is touched.
    if (!pattern.isValid()) {
        MessageBox(&form_, pattern.errorText(), QStringLiteral("Wyszukiwanie/zastępowanie zaawansowane"), MsgIcon::Error);
        return;
    }
    ResultsPanel* panel = form_.Commands() ? form_.Commands()->pnValidator() : nullptr;
    // Without the results panel the run quietly does nothing.
    if (!panel)
        return;
    if (search_)
        search_->RunState = 99;
    // The documents by identity: a tab closed while messages run is skipped, not mistaken for another.
    std::vector<QPointer<platform::EditDocument>> targets;
    std::vector<TMirexDocument*> records;
    // Stops at the shorter of the open tabs and the ticked rows, so a row with no tab is ignored.
    for (int tab = 0; tab < form_.DocumentCount() && tab < int(tickedTabs.size()); ++tab)
        if (tickedTabs[size_t(tab)]) {
            records.push_back(form_.Document(tab));
            targets.emplace_back(&form_.Document(tab)->Doc);
        }
    panel->SetText(QString());
    // The editor is hidden only when no confirmation is asked, since a confirmation shows each
    // match selected in it.
    const bool hideEditor = !request.ConfirmEvery;
    if (hideEditor)
        form_.SciEditor->hide();
    QStringList lines;
    QSet<QString> seen;
    bool stopped = false;
    for (size_t i = 0; i < records.size() && !stopped; ++i) {
        int tab = -1;
        // The tab index is looked up again for each document because processEvents may have closed
        // or moved tabs. A match needs a live document, the same record and that record's own
        // document.
        for (int t = 0; t < form_.DocumentCount(); ++t)
            if (targets[i] && form_.Document(t) == records[i] && &records[i]->Doc == targets[i].data())
                tab = t;
        if (tab < 0)
            continue;
        TBusyDocument busy;
        form_.ActivateTab(tab);
        form_.SciEditor->setCaretOffset(0);
        if (search_)
            search_->RunState = 1;
        TMirexDocument* doc = records[i];
        std::vector<int> found;
        // A replace on a read-only document finds and reports nothing.
        if (!request.Replace) {
            found = FoundLines(doc->Doc, pattern);
        } else if (!doc->ReadOnly && !doc->Doc.isReadOnly()) {
            std::function<bool(const TSearchMatch&)> keep;
            if (request.ConfirmEvery)
                keep = [&](const TSearchMatch& m) {
                    if (stopped)
                        return false;
                    form_.SciEditor->setSelectionOffsets(m.Start, m.Start + m.Length);
                    form_.SciEditor->ensureCaretVisible();
                    const int answer = MessageBox(&form_, QStringLiteral("Zamienić zaznaczony tekst?"),
                                                  QStringLiteral("Wyszukiwanie/zastępowanie zaawansowane"),
                                                  MsgIcon::Question, MsgButtons::YesNoCancel);
                    if (answer == platform::IDCANCEL)
                        stopped = true;
                    return answer == platform::IDYES;
                };
            const TReplacePlan plan = PlanReplacements(doc->Doc, pattern, request.Replacement, keep);
            // Lines are reported only when at least one replacement was planned.
            if (!plan.Ranges.empty()) {
                // One undoable edit; the marks stay with their text.
                doc->Doc.replaceRanges(plan.Ranges);
                found = plan.Lines;
            }
            form_.SciEditor->setCaretOffset(0);
        }
        // The entries are deduplicated across the whole run, so two matches on one line of a file
        // give a single entry.
        for (int line : found) {
            const QString entry = SearchResultLine(doc->FileName, line);
            if (!seen.contains(entry)) {
                seen.insert(entry);
                lines << entry;
            }
        }
        if (search_)
            search_->RunState = 99;
    }
    if (hideEditor)
        form_.SciEditor->show();
    // With no matches the panel stays as cleared above.
    if (!lines.isEmpty())
        panel->SetLines(lines);
    if (!panel->isVisible() && form_.Commands())
        form_.Commands()->actShowResultsExecute();
    if (search_) {
        search_->RunState = 0;
        // The file list is refreshed because tabs may have changed during the run.
        search_->RefreshFileList(DocumentNames());
    }
    form_.RepaintTabs();
}

} // namespace mirex
