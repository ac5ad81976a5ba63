// The large page the benchmarks work on. Header only; include it as "../support/BenchPage.h".
#pragma once

#include <QByteArray>

namespace benchpage {

// With 400,000 lines about 20 MB: markup, attributes, entities, scripts, styles and some Polish and CJK text.
inline QByteArray makeDocument(int lines)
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

// A page whose body is one line of about `bytes` bytes: the same markup as above, run together with no
// line break, between a short head and the closing tags.
inline QByteArray makeLongLineDocument(int bytes)
{
    QByteArray out;
    out.reserve(bytes + 4096);
    out += "<!DOCTYPE html>\r\n<html>\r\n<head><title>Bench</title>\r\n</head>\r\n<body>\r\n";
    for (int i = 0; out.size() < bytes; ++i) {
        switch (i % 6) {
        case 0: out += "<div class=\"row\" id=\"r" + QByteArray::number(i) + "\">"; break;
        case 1: out += " <p>Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 &amp; more text here</p>"; break;
        case 2: out += " <a href=\"https://example.org/page?x=1&amp;y=2\">\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E link text</a>"; break;
        case 3: out += " <img src=\"picture.png\" alt=\"a picture\" width=\"100\" height=\"50\">"; break;
        case 4: out += " <span style=\"font-weight: bold\">some bold text in a span element</span>"; break;
        default: out += "</div>"; break;
        }
    }
    out += "\r\n</body>\r\n</html>\r\n";
    return out;
}

} // namespace benchpage
