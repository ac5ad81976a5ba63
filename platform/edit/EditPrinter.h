// The printer of the main program's edit views: one page setup (paper, margins in inches, a page header
// with "[Page]", "[PagesCount]" and "[Title]"), the print options (line numbers, special symbols, hidden
// text) and the printing of a view's document through a hidden print view that shares it, so the window's
// views keep their own margins, folds and whitespace marks. The page setup is kept between runs as a
// text of key=value lines; a text that does not read leaves the defaults.
#pragma once

#include <QString>

#include <memory>

class QPainter;
class QPrinter;

namespace platform {

class EditView;

class EditPrinter {
public:
    // The defaults: inches, half-inch margins, the header "Page [Page] of [PagesCount] - [Title]".
    EditPrinter();
    ~EditPrinter();
    EditPrinter(const EditPrinter &) = delete;
    EditPrinter &operator=(const EditPrinter &) = delete;

    // The printer the dialogs set up and the text prints on.
    QPrinter &printer();

    void setTitle(const QString &title) { title_ = title; }
    QString title() const { return title_; }
    // One line; the fields are replaced on each page.
    void setHeaderTemplate(const QString &text) { header_ = text; }
    QString headerTemplate() const { return header_; }
    void setPrintLineNumbers(bool on) { lineNumbers_ = on; }
    bool printLineNumbers() const { return lineNumbers_; }
    void setPrintSpecialSymbols(bool on) { specialSymbols_ = on; }
    bool printSpecialSymbols() const { return specialSymbols_; }
    // The editor prints every line of the document, folded or not: this option is kept for the setting
    // only.
    void setPrintHiddenText(bool on) { hiddenText_ = on; }
    bool printHiddenText() const { return hiddenText_; }

    // Pages the view's document takes on the printer as set up now (0 for an empty document), measured
    // without starting a print job.
    int pageCount(const EditView &view);
    // Prints the view's document on printer() (the printer's page range honoured). False when there is
    // nothing to print or the printer cannot start.
    bool print(const EditView &view);
    // The same onto a painter already begun on printer() (a preview's pages).
    bool print(const EditView &view, QPainter &painter);

    // The page setup as text, and back; a text that does not read changes nothing and answers false.
    QString saveSetup() const;
    bool loadSetup(const QString &text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString title_;
    QString header_;
    bool lineNumbers_ = true;
    bool specialSymbols_ = false;
    bool hiddenText_ = true;
};

}  // namespace platform
