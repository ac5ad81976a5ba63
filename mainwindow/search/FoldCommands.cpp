// The Edit menu's folding commands on the active edit view, and the gutter bars (bookmarks, folds) of both
// views as the interface options ask for them.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "EditDocument.h"
#include "EditView.h"
#include "Options.h"

#include <QApplication>

namespace {

// Interface flag bits read here.
constexpr uint32_t kFoldBar = 0x400;      // flags4
constexpr uint32_t kBookmarkBar = 0x800;  // flags4

interfaceclass& Ui() { return *theprogram->interfaceinfo; }

} // namespace

void TQuorinQEForm::EditFoldFoldAllTopFoldsClick()
{
    if (activeview)
        activeview->foldTopLevel();
}

void TQuorinQEForm::EditFoldUnfoldAllTopFoldsClick()
{
    if (activeview)
        activeview->unfoldTopLevel();
}

void TQuorinQEForm::EditFoldFoldAllClick()
{
    if (activeview)
        activeview->foldEverything();
}

void TQuorinQEForm::EditFoldUnfoldAllClick()
{
    if (activeview)
        activeview->unfoldEverything();
}

void TQuorinQEForm::EditFoldFoldCurrentTopClick()
{
    if (!activeview)
        return;
    if (!activeview->foldTopAround(activeview->caretLineCharacter().line))
        QApplication::beep();
}

void TQuorinQEForm::EditFoldFoldTopsHereClick()
{
    if (activeview)
        activeview->foldTopLevelFrom(activeview->caretLineCharacter().line);
}

void TQuorinQEForm::ApplyGutterBars()
{
    if (!theprogram)
        return;
    for (platform::EditView* view : {LMDEdit1, LMDEdit2})
        ApplyGutterBarsOf(view);
}

void TQuorinQEForm::ApplyGutterBarsOf(platform::EditView* view)
{
    if (!theprogram || !view)
        return;
    view->setBookmarkBarVisible(Ui().flags4 & kBookmarkBar);
    view->setFoldBarVisible(Ui().flags4 & kFoldBar);
}
