// The large page the benchmarks share: about 20 MB in 400,000 lines (by default) of markup,
// attributes, entities, scripts, styles, comments and some Polish and CJK text, UTF-8 with CR LF.
#pragma once

#include <QByteArray>

namespace benchsupport {


inline QByteArray LargePage(int lines = 400000)
{
    QByteArray out;
    out.reserve(21 * 1024 * 1024);
    out += "<!DOCTYPE html>\r\n<html>\r\n<head><title>Bench</title>\r\n<style>p { color: red; }</style>\r\n</head>\r\n<body>\r\n";
    for (int i = 6; i < lines - 2; ++i) {
        switch (i % 8) {
        case 0: out += "<div class=\"row\" id=\"r" + QByteArray::number(i) + "\">\r\n"; break;
        case 1: out += "  <p>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 &amp; more text here</p>\r\n"; break;
        case 2: out += "  <a href=\"https://example.org/page?x=1&amp;y=2\">\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E link text</a>\r\n"; break;
        case 3: out += "  <!-- a comment line that says something -->\r\n"; break;
        case 4: out += "  <script>var total = 0; for (var k = 0; k < 10; k++) { total += k; }</script>\r\n"; break;
        case 5: out += "  <img src=\"picture.png\" alt=\"a picture\" width=\"100\" height=\"50\">\r\n"; break;
        case 6: out += "  <span style=\"font-weight: bold\">some bold text in a span element</span>\r\n"; break;
        default: out += "</div>\r\n"; break;
        }
    }
    out += "</body>\r\n</html>\r\n";
    return out;
}

} // namespace benchsupport
