// Printing an edit view's document: a hidden print view shares the document (its styles copied from the
// view), the header is drawn above each page's text, and the pages are counted in a measuring pass first
// so that the header can say "of N".
#include "EditPrinter.h"

#include "EditDocument.h"
#include "EditView.h"
#include "EditWidget.h"
#include "EmbeddedCss.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QImage>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace platform {

namespace {

using SB = QsciScintillaBase;

constexpr int kLastStyle = 255;
constexpr double kDefaultMargin = 0.5;  // inches
constexpr double kLargestMargin = 10.0;
const char *const kSetupVersion = "version=1";

// The print view: the source view's document, code page, tab width and styles, with the margins and
// marks the print options ask for.
void SetUpPrintView(QsciScintilla &print, const QsciScintilla &source, bool lineNumbers, bool specialSymbols)
{
    // Sharing the document instead of copying its text means the print view lays out exactly the
    // source's bytes. Its own margins, wrap and whitespace settings stay apart from the window's
    // views.
    print.setDocument(source.document());
    // The code page must match the source so that multi-byte characters are split and measured the
    // same way on paper as on screen.
    print.SendScintilla(SB::SCI_SETCODEPAGE, source.SendScintilla(SB::SCI_GETCODEPAGE));
    print.SendScintilla(SB::SCI_SETTABWIDTH, source.SendScintilla(SB::SCI_GETTABWIDTH));
    // Styles belong to the view, not to the shared document, so each style's colours, weight,
    // slant, size, line-end fill and font are copied one by one for indexes 0 through kLastStyle.
    for (int style = 0; style <= kLastStyle; ++style) {
        print.SendScintilla(SB::SCI_STYLESETFORE, style, source.SendScintilla(SB::SCI_STYLEGETFORE, style));
        print.SendScintilla(SB::SCI_STYLESETBACK, style, source.SendScintilla(SB::SCI_STYLEGETBACK, style));
        print.SendScintilla(SB::SCI_STYLESETBOLD, style, source.SendScintilla(SB::SCI_STYLEGETBOLD, style));
        print.SendScintilla(SB::SCI_STYLESETITALIC, style, source.SendScintilla(SB::SCI_STYLEGETITALIC, style));
        print.SendScintilla(SB::SCI_STYLESETSIZEFRACTIONAL, style,
                            source.SendScintilla(SB::SCI_STYLEGETSIZEFRACTIONAL, style));
        print.SendScintilla(SB::SCI_STYLESETEOLFILLED, style, source.SendScintilla(SB::SCI_STYLEGETEOLFILLED, style));
        // The buffer is zero-filled so the returned name is terminated. The font is set only when
        // the source reports a non-empty name; otherwise the print view keeps its own font for
        // that style.
        char font[256] = {};
        if (source.SendScintilla(SB::SCI_STYLEGETFONT, style, static_cast<void *>(font)) > 0)
            print.SendScintilla(SB::SCI_STYLESETFONT, style, font);
    }
    // All five margins are zeroed first, so any fold or symbol margin the source shows takes no
    // room on paper.
    for (int margin = 0; margin < 5; ++margin)
        print.SendScintilla(SB::SCI_SETMARGINWIDTHN, margin, 0L);
    if (lineNumbers) {
        // The width is worked out again for the printer from the last line's number.
        print.SendScintilla(SB::SCI_SETMARGINTYPEN, 0, SB::SC_MARGIN_NUMBER);
        // A width of 1 is only a placeholder that switches the number margin on.
        print.SendScintilla(SB::SCI_SETMARGINWIDTHN, 0, 1L);
    }
    // What indicators mark on the screen for the person editing (misspellings, the message lines' text,
    // the flashed line, matched braces) is not the page's and does not print; the CSS colours print as
    // the styles do. (The print view's own indicators would underline every marked range in black.)
    for (int indicator = SB::INDIC_CONTAINER; indicator < SB::INDIC_IME; ++indicator) {
        // Only indicators in the range [kCssIndicatorFirst, kCssIndicatorFirst +
        // kCssIndicatorCount) keep the source's style and colour. Every other indicator from
        // INDIC_CONTAINER up to, but not including, INDIC_IME is hidden.
        const bool css = indicator >= kCssIndicatorFirst && indicator < kCssIndicatorFirst + kCssIndicatorCount;
        print.SendScintilla(SB::SCI_INDICSETSTYLE, indicator,
                            css ? source.SendScintilla(SB::SCI_INDICGETSTYLE, indicator) : long(SB::INDIC_HIDDEN));
        if (css)
            print.SendScintilla(SB::SCI_INDICSETFORE, indicator, source.SendScintilla(SB::SCI_INDICGETFORE, indicator));
    }
    // Whitespace and line-end marks reach the page only when the special-symbols option is on.
    print.SendScintilla(SB::SCI_SETVIEWWS, specialSymbols ? SB::SCWS_VISIBLEALWAYS : SB::SCWS_INVISIBLE);
    print.SendScintilla(SB::SCI_SETVIEWEOL, specialSymbols ? 1L : 0L);
    // The styles' foreground colours are kept but the page background is white, whatever
    // background the view uses.
    print.SendScintilla(SB::SCI_SETPRINTCOLOURMODE, SB::SC_PRINT_COLOURONWHITE);
    // Magnification 0 prints at the styles' own sizes.
    print.SendScintilla(SB::SCI_SETPRINTMAGNIFICATION, 0L);
    // Long lines wrap at word boundaries instead of running off the page's right edge.
    print.SendScintilla(SB::SCI_SETPRINTWRAPMODE, SB::SC_WRAP_WORD);
}

// Plain text substitution. For example, "Page [Page] of [PagesCount] - [Title]" on page 2 of 5
// with title "a.txt" gives "Page 2 of 5 - a.txt".
QString HeaderText(const QString &header, int page, int pages, const QString &title)
{
    QString text = header;
    text.replace(QLatin1String("[PagesCount]"), QString::number(pages));
    text.replace(QLatin1String("[Page]"), QString::number(page));
    // The title is substituted last, so a title that itself contains "[Page]" stays literal.
    text.replace(QLatin1String("[Title]"), title);
    return text;
}

}  // namespace

// Holds the printer behind the pointer in EditPrinter, and the one layout loop used both for
// counting pages and for drawing them.
struct EditPrinter::Impl {
    QsciPrinter printer;

    // Lays out the document page by page; with `drawing`, pages in the printer's range are drawn. The
    // number of pages the document takes.
    int run(QsciScintilla &print, QPainter &painter, bool drawing, int pages, const QString &header,
            const QString &title)
    {
        // Length in bytes. An empty document lays out no pages and returns 0, which the callers
        // read as nothing to print.
        const long end = print.SendScintilla(SB::SCI_GETLENGTH);
        if (end <= 0)
            return 0;
        // The painter's own printer: ours, or the one a preview hands over.
        QPrinter *target = dynamic_cast<QPrinter *>(painter.device());
        // On the image used by pageCount there is no printer, so the ranges stay empty and every
        // page counts as in range.
        const QPageRanges ranges = target ? target->pageRanges() : QPageRanges();
        const QRect full(0, 0, painter.device()->width(), painter.device()->height());
        QFont headerFont(QStringLiteral("Sans Serif"), 9);
        // The header strip is one and a half lines of the 9-point font at the device's resolution.
        // For example, a 40-pixel line gives a 60-pixel strip (40 * 3 / 2). With no header, the
        // text gets the whole page.
        const int headerHeight = header.isEmpty() ? 0 : QFontMetrics(headerFont, painter.device()).height() * 3 / 2;
        long position = 0;
        int page = 1;
        int counted = 0;
        // newPage is called only between two drawn pages, so the first drawn page uses the page
        // the printer already has open.
        bool drawnBefore = false;
        while (position < end) {
            // Pages outside the printer's range are still laid out, without drawing, so positions
            // and page numbers stay right for the pages after them.
            const bool draw = drawing && (ranges.isEmpty() || ranges.contains(page));
            if (draw && drawnBefore && target && !target->newPage())
                return -1;
            QRect area = full;
            if (headerHeight > 0) {
                if (draw) {
                    painter.save();
                    painter.setFont(headerFont);
                    painter.setPen(Qt::black);
                    painter.drawText(QRect(area.left(), area.top(), area.width(), headerHeight),
                                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                     HeaderText(header, page, pages, title));
                    painter.restore();
                }
                // The strip is taken off every page, drawn or not, so the measuring pass and the
                // drawing pass break pages at the same positions.
                area.setTop(area.top() + headerHeight);
            }
            // With a draw flag of 0, FORMATRANGE only measures. It returns the first position that
            // did not fit in the area, which becomes the next page's start.
            const long next = print.SendScintilla(SB::SCI_FORMATRANGE, draw ? 1UL : 0UL, &painter, area, position, end);
            if (next <= position)
                break;  // a page that holds nothing would never end
            position = next;
            drawnBefore = drawnBefore || draw;
            // Pages that are laid out but not drawn still count, so the measuring pass returns the
            // full total used for "[PagesCount]".
            ++counted;
            // In a drawing run nothing past the range's last page is laid out. A measuring run
            // always goes on to the end.
            if (drawing && !ranges.isEmpty() && page >= ranges.lastPage())
                break;
            ++page;
        }
        return counted;
    }
};

// The default header shows page, total and title; half-inch margins follow in the body.
EditPrinter::EditPrinter() : d(std::make_unique<Impl>()), header_(QStringLiteral("Page [Page] of [PagesCount] - [Title]"))
{
    d->printer.setPageMargins(QMarginsF(kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin),
                              QPageLayout::Inch);
    d->printer.setWrapMode(QsciScintilla::WrapWord);
}

EditPrinter::~EditPrinter() = default;

QPrinter &EditPrinter::printer() { return d->printer; }

int EditPrinter::pageCount(const EditView &view)
{
    // A new print view is made for each call and dropped on return, so print settings never touch
    // the source view.
    QsciScintilla print;
    SetUpPrintView(print, *scintillaOf(view), lineNumbers_, specialSymbols_);
    // Measured on an image of the printer's page size and resolution, so no print job starts.
    const int w = std::max(1, d->printer.width()), h = std::max(1, d->printer.height());
    QImage page(w, h, QImage::Format_RGB32);
    // Converts dots per inch to dots per metre (an inch is 0.0254 m), rounded. For example, 600
    // dpi gives int(23622.05 + 0.5) = 23622, so fonts measure as they would on the printer.
    const int dotsPerMeter = int(d->printer.resolution() / 0.0254 + 0.5);
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&page);
    // The image is no QPrinter, so newPage is never called here. Clamping to 0 still keeps any
    // negative result out of the count.
    return std::max(0, d->run(print, painter, false, 0, header_, title_));
}

bool EditPrinter::print(const EditView &view)
{
    QPainter painter;
    if (!painter.begin(&d->printer))
        return false;
    const bool ok = print(view, painter);
    painter.end();
    return ok;
}

bool EditPrinter::print(const EditView &view, QPainter &painter)
{
    QsciScintilla print;
    SetUpPrintView(print, *scintillaOf(view), lineNumbers_, specialSymbols_);
    // The measuring pass runs only when the template shows the total. Otherwise 0 is passed and
    // never appears.
    const bool counts = header_.contains(QLatin1String("[PagesCount]"));
    const int pages = counts ? d->run(print, painter, false, 0, header_, title_) : 0;
    if (pages < 0)
        return false;
    // False for an empty document (0 pages) or for a failed newPage (-1).
    return d->run(print, painter, true, pages, header_, title_) > 0;
}

QString EditPrinter::saveSetup() const
{
    const QPageLayout layout = d->printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Inch);
    QStringList lines;
    // The version line comes first, then key=value lines. Margins are written in inches as left,
    // top, right, bottom, and the page size as its QPageSize id number.
    lines << QString::fromLatin1(kSetupVersion) << QStringLiteral("units=inch")
          << QStringLiteral("margins=%1,%2,%3,%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom())
          << QStringLiteral("orientation=%1")
                 .arg(layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                                     : QStringLiteral("portrait"))
          << QStringLiteral("pagesize=%1").arg(int(layout.pageSize().id()))
          << QStringLiteral("printer=%1").arg(d->printer.printerName()) << QStringLiteral("header=%1").arg(header_);
    return lines.join(u'\n');
}

bool EditPrinter::loadSetup(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    // The version line is checked before any key is read, so text in another format is refused
    // whole.
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String(kSetupVersion))
        return false;
    // These start from the printer's current values, so any key the text lacks keeps the present
    // setting.
    QMarginsF margins = d->printer.pageLayout().margins(QPageLayout::Inch);
    QPageLayout::Orientation orientation = d->printer.pageLayout().orientation();
    QPageSize size = d->printer.pageLayout().pageSize();
    QString printerName = d->printer.printerName();
    QString header = header_;
    for (const QString &raw : lines.mid(1)) {
        const qsizetype eq = raw.indexOf(u'=');
        // A line without '=', or with '=' first, is passed over instead of refusing the text.
        if (eq <= 0)
            continue;
        const QString key = raw.left(eq).trimmed();
        // The value is not trimmed, so printer names and header templates keep their spaces. Units
        // and margins trim their own values.
        const QString value = raw.mid(eq + 1);
        if (key == QLatin1String("units")) {
            // Margins are read as inches, so any other unit refuses the whole text.
            if (value.trimmed() != QLatin1String("inch"))
                return false;
        } else if (key == QLatin1String("margins")) {
            const QStringList parts = value.split(u',');
            if (parts.size() != 4)
                return false;
            double v[4];
            for (int i = 0; i < 4; ++i) {
                bool ok = false;
                v[i] = parts[i].trimmed().toDouble(&ok);
                // Each of the four margins must parse as a number from 0 to kLargestMargin inches.
                if (!ok || v[i] < 0 || v[i] > kLargestMargin)
                    return false;
            }
            margins = QMarginsF(v[0], v[1], v[2], v[3]);
        } else if (key == QLatin1String("orientation")) {
            if (value == QLatin1String("landscape"))
                orientation = QPageLayout::Landscape;
            else if (value == QLatin1String("portrait"))
                orientation = QPageLayout::Portrait;
            else
                return false;
        } else if (key == QLatin1String("pagesize")) {
            bool ok = false;
            const int id = value.toInt(&ok);
            // Custom is refused because an id alone carries no dimensions to rebuild that size
            // from.
            if (!ok || id < 0 || id > int(QPageSize::LastPageSize) || id == int(QPageSize::Custom))
                return false;
            size = QPageSize(QPageSize::PageSizeId(id));
        } else if (key == QLatin1String("printer")) {
            printerName = value;
        } else if (key == QLatin1String("header")) {
            header = value;
        }
        // Other keys belong to later versions of the text and are passed over.
    }
    // An empty name leaves the current printer selected.
    if (!printerName.isEmpty())
        d->printer.setPrinterName(printerName);
    // Nothing is applied until every line has been read, so text refused part way leaves the
    // printer and header unchanged.
    d->printer.setPageSize(size);
    d->printer.setPageOrientation(orientation);
    d->printer.setPageMargins(margins, QPageLayout::Inch);
    header_ = header;
    return true;
}

}  // namespace platform
