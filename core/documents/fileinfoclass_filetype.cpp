// A document's file type: from the web response's MIME type, the file name's extension through the file-type
// table, the no-extension setting, a type forced by the opener, or a guess from the first lines; then the
// colour and syntax schemes and the word separators of that type.
#include "fileinfoclass.h"
#include "WindowServices.h"

#include "EditDocument.h"
#include "FileStoreW.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "Parsers.h"
#include "TextConversions.h"
#include "WindowHelpers.h"
#include "fileinfoextraclass.h"

namespace {

// Null when the program or its volatile info is absent; callers then find no table entry.
PointerArrayManagerW* parserTable()
{
    return theprogram && theprogram->volatileinfo ? theprogram->volatileinfo->parsers.get() : nullptr;
}

QString noExtensionType()
{
    return theprogram && theprogram->prgconfig ? theprogram->prgconfig->noextensionfiletype.toQString() : QString();
}

// Compares against each comma-separated entry, trimmed and ignoring case: the list "htm, HTML"
// matches the extension "html".
bool listHasExtension(const StrStoreW& list, const QString& extension)
{
    const QStringList entries = list.toQString().split(QLatin1Char(','));
    for (const QString& entry : entries)
        if (entry.trimmed().compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Set by the first failed scheme assignment so the error box shows only once per run; only
// ResetSchemeErrorNotice clears it.
bool schemeErrorShown = false;

}  // namespace

int32_t GetFileTypeOfName(const char16_t* name, parserclass** parser, int32_t flags)
{
    // Cleared first so that every return without a match leaves the caller's parser null.
    if (parser)
        *parser = nullptr;
    if (!name || !*name)
        return filetypes::Other;
    const StrStoreW extension = GetFileExtension(name, (flags & 2) ? 14 : 10);
    PointerArrayManagerW* table = parserTable();
    if (!extension.isEmpty()) {
        const QString ext = extension.toQString();
        if (table) {
            // The first visible table entry that lists the extension wins; hidden entries are
            // skipped even when they list it.
            for (uint32_t i = 0; i < table->slotsInUse(); ++i) {
                parserclass* entry = table->item<parserclass>(int32_t(i));
                if (!entry || (entry->parserflags & PARSERFLAG_HIDDEN) || !listHasExtension(entry->fileextensions, ext))
                    continue;
                if (parser)
                    *parser = entry;
                return entry->filetype;
            }
        }
        // A known extension with no table entry gives Other without consulting the no-extension
        // setting; only names without an extension reach it.
        return filetypes::Other;
    }
    if (!(flags & 1))
        return filetypes::NoExtension;
    const QString type = noExtensionType();
    // With the flag set, the configured type is looked up by name; -1 when it is unset or has no
    // table entry.
    parserclass* entry = type.isEmpty() ? nullptr : FindParser(table, 1, 0, StrStoreW(type).getString());
    if (!entry)
        return -1;
    if (parser)
        *parser = entry;
    return entry->filetype;
}

int32_t GetFileTypeOfFileName(const StrStoreW& name, parserclass** parser, int32_t flags)
{
    return GetFileTypeOfName(name.getString(), parser, flags);
}

int fileinfoclass::ApplyFileType()
{
    // Without an edit document nothing is typed, and 1 tells it apart from success.
    if (!editdocument)
        return 1;
    const bool colouring =
        theprogram && theprogram->prgconfig && (theprogram->prgconfig->configflags40 & 0x200000);
    PointerArrayManagerW* table = parserTable();
    parserclass* parser = nullptr;

    const bool usablename = !filename.isEmpty();
    const QString mime = webdata ? webdata->mimetype.toQString().trimmed() : QString();
    // The MIME type decides only for web documents that have no file name; both HTML types map to
    // Html, and any other type falls back to the forced type or Other.
    if (webdata && !usablename && !mime.isEmpty()) {
        if (mime.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0 ||
            mime.compare(QLatin1String("application/xhtml+xml"), Qt::CaseInsensitive) == 0)
            filetype = filetypes::Html;
        else if (mime.compare(QLatin1String("text/css"), Qt::CaseInsensitive) == 0)
            filetype = filetypes::Css;
        else
            filetype = forcedfiletype >= 0 ? forcedfiletype : filetypes::Other;
    } else if (usablename) {
        filetype = GetFileTypeOfName(filename.getString(), &parser, 0);
        // An unknown extension is treated like a missing one: the no-extension setting applies,
        // and a forced type then overrides both, dropping the parser so it is looked up by type
        // below.
        if (filetype == filetypes::NoExtension || filetype == filetypes::Other) {
            const QString type = noExtensionType();
            if (!type.isEmpty()) {
                if (parserclass* entry = FindParser(table, 1, 0, StrStoreW(type).getString())) {
                    filetype = entry->filetype;
                    parser = entry;
                }
            }
            if (forcedfiletype >= 0) {
                filetype = forcedfiletype;
                parser = nullptr;
            }
        }
    } else if (!(stateflags & docstate::KeepTypeWithoutFile)) {
        if (forcedfiletype >= 0) {
            filetype = forcedfiletype;
        } else {
            FileStoreW head;
            // The guess reads at most 25 lines and tries HTML, then CSS, then JavaScript, so a
            // head that passes more than one test is typed by the first.
            CopyLinesToFileStore(head, kFirst25Lines);
            if (head.looksLikeHtml())
                filetype = filetypes::Html;
            else if (head.looksLikeCss())
                filetype = filetypes::Css;
            else if (head.looksLikeJavaScript())
                filetype = filetypes::JavaScript;
            else
                filetype = filetypes::Other;
        }
    }

    // Branches that chose a type without a parser get the table's entry for that type here.
    if (!parser)
        parser = FindParser(table, 2, filetype, nullptr);
    if (parser && colouring && (parser->parserflags & PARSERFLAG_HIGHLIGHT)) {
        // The window reads a file type's scheme when its first document takes it.
        if (filetype != filetypes::NoSyntax)
            EnsureParserScheme(windowServices().MasterDocument(), editdocument.get(), parser);
        QString error;
        // The syntax scheme is set only if the colour scheme succeeded; NoSyntax gets an empty
        // scheme name.
        bool ok = editdocument->setColorScheme(QStringLiteral("default"), &error);
        if (ok)
            ok = editdocument->setSyntaxScheme(filetype == filetypes::NoSyntax ? QString() : parser->name.toQString(),
                                               &error);
        // Later scheme failures are silent, and the document keeps whatever the failed calls left.
        if (!ok && !schemeErrorShown) {
            schemeErrorShown = true;
            StrStoreW text(u"A problem occurred assigning a color and/or syntax scheme. Are the schemes properly "
                           u"installed? Reinstalling the application may help.\n\nMore info: ");
            text.appendStore(StrStoreW(error));
            KvexTDInfo info;
            info.ownerwindow = windowServices().MainWindow();
            info.useownerwindow = 1;
            TaskMessageBox(windowServices().MainWindow(), text, u"Tagsmith: Scheme Error",
                           platform::MB_SETFOREGROUND | platform::MB_ICONERROR, u"Error with scheme.", &info);
        }
    } else {
        // Without colouring, a parser, or its highlight flag, any syntax scheme is cleared.
        editdocument->setSyntaxScheme(QString());
    }
    // Word separators follow the parser even when colouring is off; without a parser the previous
    // separators stay.
    if (parser)
        editdocument->setWordSeparators(parser->delimiters.toQString());
    UpdateLineMarks();
    return 0;
}

// For tests: the scheme error box may show again.
void ResetSchemeErrorNotice()
{
    schemeErrorShown = false;
}
