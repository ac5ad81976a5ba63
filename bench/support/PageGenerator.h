// The generated page the benchmarks open, validate and fetch. Header only; include it as
// "../support/PageGenerator.h".
#pragma once

#include <QByteArray>

namespace benchsupport {

// A page of `lines` lines of about 50 bytes; every thirtieth line holds an element the engine does not
// know, which gives three messages: 100,010 lines make about 5 MB and 10,002 messages.
inline QByteArray MakePage(int lines)
{
    QByteArray page = "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>Big</title>\r\n"
                      "</head>\r\n<body>\r\n";
    page.reserve(lines * 52);
    for (int i = 0; i < lines; ++i) {
        if (i % 30 == 15)
            page += "<p>Paragraph " + QByteArray::number(i) + " has <zork>odd</zork> text.</p>\r\n";
        else
            page += "<p class=\"row\">Paragraph " + QByteArray::number(i) + " of the page, plain.</p>\r\n";
    }
    page += "</body>\r\n</html>\r\n";
    return page;
}

}  // namespace benchsupport
