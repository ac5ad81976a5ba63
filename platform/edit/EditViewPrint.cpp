// Printing from an edit view: the printer it sets up and the print of its text.
#include "EditView.h"

#include "EditViewPrivate.h"

#include <Qsci/qsciprinter.h>

namespace platform {

// --- printing -------------------------------------------------------------------------------------------

std::unique_ptr<QPrinter> EditView::makePrinter()
{
    auto printer = std::make_unique<QsciPrinter>();
    printer->setWrapMode(QsciScintilla::WrapWord);
    return printer;
}

bool EditView::print(QPrinter &printer, bool blackOnWhite)
{
    auto *sciPrinter = dynamic_cast<QsciPrinter *>(&printer);
    if (!sciPrinter)
        return false;
    sci_->SendScintilla(SB::SCI_SETPRINTCOLOURMODE,
                        blackOnWhite ? SB::SC_PRINT_BLACKONWHITE : SB::SC_PRINT_NORMAL);
    return sciPrinter->printRange(sci_) >= 0;
}

}  // namespace platform
