// The spell-check commands: one document, the selected text, every document of a tab control, the end
// message, the spelling options and live spelling of both edit views.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "EditDocument.h"
#include "EditView.h"
#include "KvexTDInfo.h"
#include "LiveSpelling.h"
#include "Options.h"
#include "SpellCheck.h"
#include "SpellCheckDialog.h"
#include "SpellChecker.h"
#include "SpellOptionsForm.h"
#include "SpellState.h"
#include "StandardDialogs.h"
#include "fileinfoclass.h"
#include "TextConversions.h"
#include "tabinfoclass.h"

#include <QApplication>
#include <QLocale>

namespace {
constexpr uint32_t kLiveSpellingBit = 0x80; // flags3

namespace spellcheck {
inline constexpr int One = 0x1;
inline constexpr int All = 0x2;
inline constexpr int NoEndMessage = 0x4;
inline constexpr int Selection = 0x8;
} // namespace spellcheck
} // namespace

platform::EditView* TQuorinQEForm::GetSpellCheckView(int flags)
{
    if (!(flags & 1))
        return nullptr;
    platform::EditView* focused = platform::EditView::of(QApplication::focusWidget());
    if (focused && focused != activeview.data() && (focused == LMDEdit1 || focused == LMDEdit2) &&
        focused->editDocument() && !focused->isReadOnly())
        return focused;
    return activeview.data();
}

bool TQuorinQEForm::CanSpellCheck(platform::EditView* view, int flags)
{
    if (flags & 2)
        view = GetSpellCheckView(1);
    else if (!(flags & 1))
        return false;
    return view && view->editDocument() && !view->isReadOnly() && !IsEditDocumentEmpty(view->editDocument());
}

SpellState& TQuorinQEForm::Spelling()
{
    if (!spellstate)
        spellstate = std::make_shared<SpellState>();
    return *spellstate;
}

QString TQuorinQEForm::SpellCheckEndMessage(bool cancelled) const
{
    return cancelled ? QStringLiteral("The spell check was cancelled.") : QStringLiteral("The spell check is complete.");
}

bool TQuorinQEForm::SpellCheckerReady()
{
    if (AddictSpell && AddictSpell->isReady()) {
        const QString problem = AddictSpell->userDictionaryProblem();
        if (!problem.isEmpty() && problem != Spelling().userwordstold) {
            Spelling().userwordstold = problem;
            ShowMessageBox(problem, QStringLiteral("Tagsmith: User Word List Not Read"), boxflag::Error,
                           QStringLiteral("The spell check goes on without your own words."),
                           QStringLiteral("Words added now are kept for this session only."));
        }
        return true;
    }
    if (!Spelling().spellmissingtold) {
        Spelling().spellmissingtold = true;
        const QString why = AddictSpell ? AddictSpell->lastError() : QString();
        ShowMessageBox(QStringLiteral("No spelling dictionary could be opened, so spell checking is not available.") +
                           (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why),
                       QStringLiteral("Tagsmith: No Dictionary"), boxflag::Error, QStringLiteral("Can't spell check."),
                       QStringLiteral("Install a hunspell dictionary (for example the hunspell-en-us package), or put "
                                      "en_US.aff and en_US.dic into the \"Dictionary\" folder."));
    }
    return false;
}

int TQuorinQEForm::SpellCheckDocuments(QObject* sender, int flags)
{
    (void)sender;
    if (ProgramGone())
        return 2;
    if (flags & spellcheck::All) {
        QTabBar* tabcontrol = GetCurrentTabControl();
        if (!tabcontrol)
            return -3;
        if (!TabControlTag(tabcontrol))
            return ReportFunctionError(-1, u"KvexSpellCheckInForm", u"tabinfo is NULL");
        const int count = tabcontrol->count();
        for (int i = 0; i < count && !ProgramGone(); ++i) {
            SelectTabWithIndex(tabcontrol, i, 0);
            const bool last = i == count - 1;
            Spelling().spellcancelled = false;
            const int answer = SpellCheckDocuments(sender, last ? spellcheck::One : spellcheck::One | spellcheck::NoEndMessage);
            if (answer == 2)
                return 2;
            if (Spelling().spellcancelled && !last &&
                ShowMessageBox(QStringLiteral("Cancel all remaining spell checks?"),
                               QStringLiteral("Tagsmith: Cancel Remaining Spell Checks?"),
                               boxflag::Question | boxflag::NoStatusEcho, QStringLiteral("Cancel spell checks?"),
                               QString()) == platform::IDYES)
                break;
            // A missing dictionary ends the whole run (it was told once).
            if (!AddictSpell || !AddictSpell->isReady())
                break;
        }
        return 0;
    }
    if (!(flags & spellcheck::One))
        return 0;
    if (Spelling().spellrun && Spelling().spellrun->isChecking())
        Spelling().spellrun->endCheck();
    platform::EditView* view = GetSpellCheckView(1);
    if (!view)
        return -4;
    if (!CanSpellCheck(view, 1)) {
        ShowMessageBox(QStringLiteral("Cannot spell check an empty or read only document."),
                       QStringLiteral("Tagsmith: Cannot Spell Check"), boxflag::Error, QStringLiteral("Can't spell check."),
                       QString());
        return 0;
    }
    if (!SpellCheckerReady())
        return 0;
    const bool selection = flags & spellcheck::Selection;
    // It goes when the check ends (with NoEndMessage there is no box whose echo would replace it).
    const WorkNotice working(selection ? QStringLiteral("Beginning spell check for selected text only...")
                                       : QStringLiteral("Beginning smart spell check..."),
                             0);
    platform::SpellCheckRun run(*AddictSpell, *view);
    Spelling().spellrun = &run;
    const platform::SpellCheckRun::Result result =
        run.run(selection ? platform::SpellCheckRun::Mode::Selection : platform::SpellCheckRun::Mode::Smart, this);
    Spelling().spellrun = nullptr;
    Spelling().spellcancelled = result.cancelled;
    if (!result.cancelled)
        AddictSpellCompleteCheck();
    if (!(flags & spellcheck::NoEndMessage) && !ProgramGone()) {
        const QString count = QLocale().toString(result.words) + MakePluralText(u" word", result.words) +
                              QStringLiteral(" checked.");
        // Echoed to the status bar, where "Beginning smart spell check..." would otherwise stay.
        ShowMessageBox(SpellCheckEndMessage(result.cancelled) + QStringLiteral("\n\n") + count,
                       QStringLiteral("Tagsmith: Spell Check"), boxflag::Information, QString(), QString());
    }
    if (view && !ProgramGone())
        view->setFocus();
    return 0;
}

void TQuorinQEForm::AddictSpellCompleteCheck()
{
    // The checker writes the user's words as they are added (safely, whole), so nothing is pending here;
    // the engine's callback and live spelling see the new words at once.
    if (Spelling().livespelling1)
        Spelling().livespelling1->checkNow();
    if (Spelling().livespelling2)
        Spelling().livespelling2->checkNow();
}

void TQuorinQEForm::ToolsSpellCheckClick()
{
    if (!StartupComplete())
        return;
    SpellCheckDocuments(sender(), spellcheck::One);
}

void TQuorinQEForm::ToolsSpellCheckAllClick() { SpellCheckDocuments(sender(), spellcheck::All); }

void TQuorinQEForm::EditorPopupSpellCheckClick() { SpellCheckDocuments(sender(), spellcheck::One | spellcheck::Selection); }

void TQuorinQEForm::OptionsSpellCheckerClick()
{
    if (!theprogram || !AddictSpell)
        return;
    interfaceclass& ui = *theprogram->interfaceinfo;
    TSpellOptionsForm form(this, *AddictSpell);
    form.livespelling = ui.flags3 & kLiveSpellingBit;
    form.FormShow();
    if (!platform::runModalDialog(&form, QStringLiteral("TSpellOptionsForm")) || !theprogram)
        return;
    // The spell checker's reload: dictionaries and the user's words read again.
    SpellCheckCallback(nullptr, spellflag::Reload);
    Spelling().spellmissingtold = false;
    ui.flags3 = form.livespelling ? (ui.flags3 | kLiveSpellingBit) : (ui.flags3 & ~kLiveSpellingBit);
    UpdateInterface(uiflag::LiveSpelling);
}

void TQuorinQEForm::ApplyLiveSpelling()
{
    if (!theprogram || !AddictSpell)
        return;
    const bool on = LiveSpellingOn(true);
    ApplyLiveSpellingTo(Spelling().livespelling1, LMDEdit1, on);
    ApplyLiveSpellingTo(Spelling().livespelling2, LMDEdit2, on);
}

bool TQuorinQEForm::LiveSpellingOn(bool tell)
{
    bool on = theprogram->interfaceinfo->flags3 & kLiveSpellingBit;
    // Before the first idle time the dictionary is not read for this: the views' live checks read it
    // when they first look at a word, and the start-up asks again once the window is up (which tells
    // the user when there is no dictionary).
    const bool later = AddictSpell->isOpenPutOff() && !StartupComplete();
    if (on && !later && !AddictSpell->isReady()) {
        // The user hears of a missing dictionary once, from the call that applies it to both views.
        if (tell)
            SpellCheckerReady();
        on = false;
    }
    return on;
}

void TQuorinQEForm::ApplyLiveSpellingTo(std::unique_ptr<platform::LiveSpelling>& live, platform::EditView* view,
                                        bool on)
{
    if (!view || !AddictSpell)
        return;
    if (!live) {
        if (!on)
            return;
        live = std::make_unique<platform::LiveSpelling>(view, AddictSpell.get());
    }
    live->setEnabled(on);
}
