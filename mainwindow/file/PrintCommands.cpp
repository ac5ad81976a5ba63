// The main window's printing: print and print preview of the focused edit view (else of the current
// document) with the print options of the editor configuration, the print options submenu, page setup
// and the choice of printer. With no printer installed, printing goes to a PDF file named after the
// document, in its folder.
#include "QuorinQEForm.h"
#include "ProgramState.h"

#include "Options.h"
#include "WindowControl.h"
#include "fileinfoclass.h"
#include "fileinfoextraclass.h"

#include <StandardDialogs.h>
#include <edit/EditDocument.h>
#include <edit/EditPrinter.h>
#include <edit/EditView.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPageRanges>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include <algorithm>

namespace {

// Bits of the configuration's printflags: SetUpPrintTask hands each one to the print task, the
// submenu shows each one as a check mark, and each click handler flips its own bit.
constexpr uint32_t kPrintLineNumbers = 0x1;
constexpr uint32_t kPrintHiddenText = 0x2;
constexpr uint32_t kPrintSpecialSymbols = 0x10000;
// The name used in print titles, passed to BuildDocumentName; the document's modified mark is left
// out.
constexpr int32_t kPrintTitleName = docname::FullName | docname::WebAddress | docname::NoModifiedMark;  // 0x10A

// An address as it may be shown or printed: without a user name or password.
QString WithoutUserInfo(const QString& name) {
    // A name that does not parse as an address is returned as it came in.
    const QUrl url(name);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1 && !url.userInfo().isEmpty())
        return url.toDisplayString(QUrl::RemoveUserInfo);
    return name;
}

// Finds the document that owns an edit text by comparing pointers over the whole document list;
// null when no document owns it, as for the results message view.
fileinfoclass* DocumentOfEditDocument(const platform::EditDocument* editdocument) {
    if (!editdocument || !theprogram) return nullptr;
    PointerArrayManagerW* documents = theprogram->volatileinfo->documents.get();
    for (uint32_t i = 0; documents && i < documents->getCount(); ++i) {
        auto* document = documents->item<fileinfoclass>(int32_t(i));
        if (document && document->editdocument.get() == editdocument) return document;
    }
    return nullptr;
}

QString PrintTitleOf(fileinfoclass* document) {
    StrStoreW name;
    document->BuildDocumentName(&name, kPrintTitleName);
    return WithoutUserInfo(name.toQString());
}

// The PDF file a print goes to where no printer is installed: beside the document, named after it.
QString DefaultPdfName(fileinfoclass* document) {
    const QString file = document ? document->filename.toQString() : QString();
    // A saved document prints beside itself: /web/site/index.tar.html gives
    // /web/site/index.tar.pdf, since completeBaseName drops only the last suffix.
    if (!file.isEmpty() && QFileInfo(file).isAbsolute())
        return QFileInfo(file).absolutePath() + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
    QString base = QStringLiteral("Untitled");
    if (document && document->webdata) {
        const QString last = QUrl(document->webdata->url.toQString()).fileName();
        if (!last.isEmpty()) base = QFileInfo(last).completeBaseName();
    }
    return QDir::homePath() + u'/' + base + QStringLiteral(".pdf");
}

// True when the view has text to print; else the status bar says why not.
bool CanPrint(TQuorinQEForm& form, platform::EditView* view) {
    // An empty document and a missing view both stop the print here, each with its own status
    // message.
    if (view && view->editDocument() && !view->editDocument()->isEmpty()) return true;
    form.ShowStatusMessage(view ? QStringLiteral("Nothing to print: the document is empty.")
                                : QStringLiteral("Nothing to print: no document is open."),
                           noticeflag::Red);
    return false;
}

} // namespace

void TQuorinQEForm::ConnectPrintCommands() {
    actions->Connect(QStringLiteral("FilePrint"), [this] { FilePrintClick(); });
    actions->Connect(QStringLiteral("FilePrintPreview"), [this] { FilePrintPreviewClick(); });
    actions->Connect(QStringLiteral("FilePrintLineNumbers"), [this] { FilePrintLineNumbersClick(); });
    actions->Connect(QStringLiteral("FilePrintHiddenText"), [this] { FilePrintHiddenTextClick(); });
    actions->Connect(QStringLiteral("FilePrintSpecialChars"), [this] { FilePrintSpecialCharsClick(); });
    actions->Connect(QStringLiteral("FilePageSetup"), [this] { FilePageSetupClick(); });
    actions->Connect(QStringLiteral("FilePrinterSetup"), [this] { FilePrinterSetupClick(); });
    if (QMenu* options = actions->menu(QStringLiteral("FilePrintOptionsSubmenu")))
        connect(options, &QMenu::aboutToShow, this, [this] { FilePrintOptionsSubmenuPopup(); });
    // Sets the check marks from the configuration once at startup, so they are right before the
    // submenu is first opened.
    FilePrintOptionsSubmenuPopup();
}

// The focused edit view prints what it shows (the results message view its message); wherever else the
// keyboard is (the results list, the tabs, an empty message view), Print means the current document, as
// the menu item says, not a silent nothing.
platform::EditView* TQuorinQEForm::PrintableView() {
    platform::EditView* view = GetFocusedEditView();
    const bool known = view && (view == LMDEdit1 || view == LMDEdit2 || view == LMDResultsMessageEdit);
    // The focused known view wins only when it has text.
    if (known && view->editDocument() && !view->editDocument()->isEmpty()) return view;
    // Else the active view, as long as it holds a text, even an empty one; CanPrint then reports
    // that it is empty.
    if (activeview && activeview->editDocument()) return activeview.data();
    // A focused but empty known view is still returned, so the message says the document is empty
    // rather than that none is open.
    return known ? view : nullptr;
}


QString TQuorinQEForm::PrintTitle(platform::EditView* view) {
    QString title;
    // The message view has no document of its own, so its title names the current document:
    // "Message from page.html - Tagsmith Lite".
    if (view && view == LMDResultsMessageEdit) {
        if (fileinfoclass* current = GetCurrentDocument()) title = QStringLiteral("Message from ") + PrintTitleOf(current);
    } else if (fileinfoclass* document = view ? DocumentOfEditDocument(view->editDocument()) : nullptr) {
        title = PrintTitleOf(document);
    }
    if (!title.isEmpty()) title += QStringLiteral(" - ");
    // With no document to name, the title is only "Tagsmith Lite".
    return title + QStringLiteral("Tagsmith Lite");
}

platform::EditPrinter& TQuorinQEForm::SetUpPrintTask(platform::EditView* view) {
    // The print task is kept in volatileinfo and reused, so the title and the three options are
    // set again on every call.
    platform::EditPrinter& task = theprogram->volatileinfo->GetPrintTask();
    task.setTitle(PrintTitle(view));
    const uint32_t flags = theprogram->prgconfig->printflags;
    task.setPrintLineNumbers(flags & kPrintLineNumbers);
    task.setPrintHiddenText(flags & kPrintHiddenText);
    task.setPrintSpecialSymbols(flags & kPrintSpecialSymbols);
    QPrinter& printer = task.printer();
    // Without any installed printer, output goes to a PDF file; the message view's PDF is named
    // after the current document.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        fileinfoclass* document = view == LMDResultsMessageEdit ? GetCurrentDocument()
                                                                : (view ? DocumentOfEditDocument(view->editDocument()) : nullptr);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(DefaultPdfName(document));
    }
    // The document name is set after setTitle, from the task's title.
    printer.setDocName(task.title());
    return task;
}

void TQuorinQEForm::FilePrintClick() {
    if (!StartupComplete()) return;
    platform::EditView* view = PrintableView();
    if (!CanPrint(*this, view)) return;
    platform::EditPrinter& task = SetUpPrintTask(view);
    int pages = 0;
    {
        WindowControl busy(WindowControl::GuardScreenCursor, this);
        busy.SetBusyCursor();
        // Pages are counted before the dialog opens, under a busy cursor, so the dialog can offer
        // the right range.
        pages = task.pageCount(*view);
    }
    QPrintDialog dialog(&task.printer(), this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // At least 1 as the upper bound, so a count of 0 still gives the dialog a valid range.
    dialog.setMinMax(1, std::max(1, pages));
    if (!platform::runModalDialog(&dialog, QStringLiteral("QPrintDialog"))) return;
    WindowControl busy(WindowControl::GuardScreenCursor, this);
    busy.SetBusyCursor();
    // On failure the box names the PDF file when output goes to one, else the printer.
    if (!task.print(*view))
        ShowMessageBox(QStringLiteral("The document could not be printed on \"%1\".")
                           .arg(task.printer().outputFileName().isEmpty() ? task.printer().printerName()
                                                                          : task.printer().outputFileName()),
                       QStringLiteral("Tagsmith: Print Failed"), boxflag::Error, QStringLiteral("Printing failed."),
                       QString());
    // The printer is shared by every print, so the chosen page range is cleared here; otherwise it
    // would limit the next print or preview.
    task.printer().setPageRanges(QPageRanges());
}

void TQuorinQEForm::FilePrintPreviewClick() {
    if (!StartupComplete()) return;
    platform::EditView* view = PrintableView();
    if (!CanPrint(*this, view)) return;
    platform::EditPrinter& task = SetUpPrintTask(view);
    QPrintPreviewDialog preview(&task.printer(), this);
    preview.setObjectName(QStringLiteral("PrintPreviewDialog"));
    preview.setWindowTitle(QStringLiteral("Print Preview - ") + task.title());
    // The preview may ask for pages again while it stays open; the guarded pointer makes a request
    // after the view was deleted draw nothing.
    QPointer<platform::EditView> shown = view;
    // The task is captured by reference; it lives in volatileinfo, which outlives the dialog.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&task, shown](QPrinter* printer) {
        if (!shown || !printer) return;
        QPainter painter(printer);
        task.print(*shown, painter);
    });
    // Placement is restored before the modal run and saved after it, so the preview reopens where
    // it was left.
    LMDPrintPreviewDialog1Show(&preview);
    platform::runModalDialog(&preview, QStringLiteral("QPrintPreviewDialog"));
    LMDPrintPreviewDialog1Close(&preview);
}

void TQuorinQEForm::LMDPrintPreviewDialog1Show(QWidget* preview) {
    // Without a saved placement the preview opens at 900 by 700.
    if (!theprogram->interfaceinfo->printpreviewformposition.isEmpty()) RestoreFormPlacement(theprogram->interfaceinfo->printpreviewformposition, preview);
    else preview->resize(900, 700);
    // Clamped after the restore, so a placement saved for a screen that is gone still lands on the
    // desktop.
    ClampFormToDesktop(preview);
}

void TQuorinQEForm::LMDPrintPreviewDialog1Close(QWidget* preview) {
    SaveFormPlacement(theprogram->interfaceinfo->printpreviewformposition, preview);
}

void TQuorinQEForm::FilePrintOptionsSubmenuPopup() {
    if (!theprogram) return;
    const uint32_t flags = theprogram->prgconfig->printflags;
    actions->SetChecked(QStringLiteral("FilePrintLineNumbers"), flags & kPrintLineNumbers);
    actions->SetChecked(QStringLiteral("FilePrintHiddenText"), flags & kPrintHiddenText);
    actions->SetChecked(QStringLiteral("FilePrintSpecialChars"), flags & kPrintSpecialSymbols);
}

void TQuorinQEForm::FilePrintLineNumbersClick() {
    // XOR flips only this option's bit; the check marks are then redrawn from the new value.
    theprogram->prgconfig->printflags ^= kPrintLineNumbers;
    FilePrintOptionsSubmenuPopup();
}

void TQuorinQEForm::FilePrintHiddenTextClick() {
    // Same toggle for the hidden-text bit.
    theprogram->prgconfig->printflags ^= kPrintHiddenText;
    FilePrintOptionsSubmenuPopup();
}

void TQuorinQEForm::FilePrintSpecialCharsClick() {
    // Same toggle for the special-symbols bit.
    theprogram->prgconfig->printflags ^= kPrintSpecialSymbols;
    FilePrintOptionsSubmenuPopup();
}

void TQuorinQEForm::FilePageSetupClick() {
    if (!StartupComplete()) return;
    // The dialog edits the printer object that GetPrinter returns in place; nothing is printed.
    QPageSetupDialog dialog(&theprogram->volatileinfo->GetPrinter().printer(), this);
    dialog.setWindowTitle(QStringLiteral("Page Setup"));
    platform::runModalDialog(&dialog, QStringLiteral("QPageSetupDialog"));
}

void TQuorinQEForm::FilePrinterSetupClick() {
    if (!StartupComplete()) return;
    // Qt's print dialog chooses the printer; this command only keeps the choice.
    QPrintDialog dialog(&theprogram->volatileinfo->GetPrinter().printer(), this);
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    // Offers printing to a file and the page size along with the choice of printer.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The dialog's accept button reads "Print", but this command prints nothing: it says what it does.
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    // Whether the dialog is accepted or cancelled is not checked; only the printer object it edits
    // keeps the choice.
    platform::runModalDialog(&dialog, QStringLiteral("QPrintDialog"));
}
