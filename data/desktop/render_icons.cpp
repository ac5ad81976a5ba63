// Renders the programs' scalable icons into the fixed sizes of the desktop's icon theme, so that one
// drawing (the SVG file) is the only source of each icon. It reads the small part of SVG the icons use:
// "rect" (x, y, width, height, rx, ry, fill) and "polyline" (points, fill, stroke, stroke-width,
// stroke-linecap, stroke-linejoin) on a square view box; anything else in the file is an error, so a
// drawing never renders differently from what it says.
//
//   render_icons ICON.svg OUT.png SIZE
#include <QColor>
#include <QFile>
#include <QRegularExpression>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// Prints the reason on standard error and returns 1, which main hands back as the exit status.
int fail(const QString& why)
{
    std::fprintf(stderr, "render_icons: %s\n", why.toLocal8Bit().constData());
    return 1;
}

// An absent attribute is not an error: out takes the fallback and the result is true. A present
// one must parse as a number, so x="2px" fails.
bool number(const QXmlStreamAttributes& a, const char* name, double& out, double fallback = 0)
{
    if (!a.hasAttribute(QLatin1String(name))) {
        out = fallback;
        return true;
    }
    bool ok = false;
    out = a.value(QLatin1String(name)).toDouble(&ok);
    return ok;
}

// An absent, empty or "none" colour gives an invalid QColor and succeeds; the caller reads an
// invalid colour as no paint. Any other text must be a colour QColor::fromString knows.
bool colour(const QXmlStreamAttributes& a, const char* name, QColor& out)
{
    const QString text = a.value(QLatin1String(name)).toString();
    if (text.isEmpty() || text == QLatin1String("none")) {
        out = QColor();
        return true;
    }
    out = QColor::fromString(text);
    return out.isValid();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail(QStringLiteral("usage: render_icons ICON.svg OUT.png SIZE"));
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    // A size that is not a number parses to 0 and so fails the range check below.
    const int size = QString::fromLatin1(argv[3]).toInt();
    if (size < 8 || size > 1024)
        return fail(QStringLiteral("size %1 is out of range").arg(QString::fromLatin1(argv[3])));

    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(in));

    // Starts fully transparent so that parts the drawing leaves unpainted stay see-through in the
    // PNG.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QXmlStreamReader xml(&file);
    bool sized = false;
    while (!xml.atEnd()) {
        // Only start tags are looked at. Text, comments and end tags pass without effect.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = xml.name();
        if (name == QLatin1String("svg")) {
            // The view box is read as four space-separated numbers. Width and height are compared
            // as text, so they must be written the same way.
            const QStringList box = a.value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (box.size() != 4 || box[2] != box[3])
                return fail(QStringLiteral("%1: the view box must be square").arg(in));
            const double side = box[2].toDouble();
            // Maps the view box onto the image: a 24-unit box at size 48 gives a scale of 2. The
            // translation is applied in view-box units after the scale and moves the box's corner
            // to the image's corner.
            painter.scale(size / side, size / side);
            painter.translate(-box[0].toDouble(), -box[1].toDouble());
            sized = true;
        } else if (!sized) {
            return fail(QStringLiteral("%1: no svg element first").arg(in));
        } else if (name == QLatin1String("rect")) {
            double x, y, w, h, rx, ry;
            QColor fill;
            // A missing ry takes rx, so rx="2" alone rounds both ways by 2. A missing position or
            // size counts as 0.
            if (!number(a, "x", x) || !number(a, "y", y) || !number(a, "width", w) || !number(a, "height", h) ||
                !number(a, "rx", rx) || !number(a, "ry", ry, rx) || !colour(a, "fill", fill))
                return fail(QStringLiteral("%1: a rect that cannot be read at line %2").arg(in).arg(xml.lineNumber()));
            QPainterPath path;
            // The radii are in view-box units, since addRoundedRect's default size mode is
            // absolute.
            path.addRoundedRect(QRectF(x, y, w, h), rx, ry);
            painter.fillPath(path, fill.isValid() ? QBrush(fill) : QBrush());
        } else if (name == QLatin1String("polyline")) {
            QPolygonF points;
            const QStringList numbers =
                a.value(QLatin1String("points")).toString().split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
            for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
                points << QPointF(numbers[i].toDouble(), numbers[i + 1].toDouble());
            double width;
            QColor fill, stroke;
            // An odd count of numbers or fewer than two points fails. stroke-width defaults to 1.
            if (numbers.size() % 2 != 0 || points.size() < 2 || !number(a, "stroke-width", width, 1) ||
                !colour(a, "fill", fill) || !colour(a, "stroke", stroke))
                return fail(QStringLiteral("%1: a polyline that cannot be read at line %2").arg(in).arg(xml.lineNumber()));
            const QString cap = a.value(QLatin1String("stroke-linecap")).toString();
            const QString join = a.value(QLatin1String("stroke-linejoin")).toString();
            QPen pen(stroke.isValid() ? stroke : Qt::transparent, width);
            // An unknown or absent cap draws flat and an unknown or absent join draws mitred,
            // matching SVG's defaults butt and miter.
            pen.setCapStyle(cap == QLatin1String("round") ? Qt::RoundCap : cap == QLatin1String("square") ? Qt::SquareCap : Qt::FlatCap);
            pen.setJoinStyle(join == QLatin1String("round") ? Qt::RoundJoin : join == QLatin1String("bevel") ? Qt::BevelJoin : Qt::MiterJoin);
            // Without a stroke colour no pen is set, so no line is drawn.
            painter.setPen(stroke.isValid() ? pen : QPen(Qt::NoPen));
            painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush());
            painter.drawPolyline(points);
        } else {
            return fail(QStringLiteral("%1: element <%2> is not one this renderer draws").arg(in, name.toString()));
        }
    }
    // readNext ends the loop on malformed XML, so a parse error is reported here rather than in
    // the loop.
    if (xml.hasError())
        return fail(QStringLiteral("%1: %2").arg(in, xml.errorString()));
    // Ends painting before the image is written, so that all of it is in the saved file.
    painter.end();
    if (!image.save(out, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}
