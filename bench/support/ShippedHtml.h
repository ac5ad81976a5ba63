// An edit document set up as the program sets up an HTML page: the shipped default colours and the
// shipped HTML syntax scheme. Include it as "../support/ShippedHtml.h"; QUORIN_PROGRAM_DIR names the
// folder that holds ParserSchemes.
#pragma once

#include "EditDocument.h"

#include <QString>

#include <cstdio>

namespace benchsupport {

inline bool useShippedHtmlSchemes(platform::EditDocument& doc, QString* error)
{
    const QString schemes = QStringLiteral(QUORIN_PROGRAM_DIR "/ParserSchemes/");
    auto* color = doc.colorSchemes().add(QStringLiteral("default"));
    auto* html = doc.syntaxSchemes().add(QStringLiteral("HTML"));
    if (!color->loadFromFile(schemes + QStringLiteral("color/default.xml"), error) ||
        !html->loadFromFile(schemes + QStringLiteral("syntax/HTML.xml"), error))
        return false;
    doc.setColorScheme(QStringLiteral("default"));
    doc.setSyntaxScheme(QStringLiteral("HTML"));
    return true;
}

// The file loaded into such a document, as the program loads a page: before any view shows it. Says
// why on stderr and gives false when the schemes or the file cannot be read.
inline bool loadShippedHtml(platform::EditDocument& doc, const QString& path)
{
    QString error;
    if (!useShippedHtmlSchemes(doc, &error) || !doc.loadFromFile(path, 0, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace benchsupport
