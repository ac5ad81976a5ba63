// The charset prober; see CharsetProber.h for which answers are taken and why.
#include "CharsetProber.h"

#include "CodePages.h"

#include <QString>
#include <memory>
#include <string_view>
#include <uchardet/uchardet.h>

namespace platform {

namespace {

constexpr int64_t kMinLetters = 4;

// Of the letters outside ASCII, more belong to another script than to Latin, and the text holds no
// control character (a C1 control is what an ISO page makes of the punctuation bytes 80-9F of a Windows
// text), nor a character the page leaves undefined: the page shows the text of a script the ANSI page
// cannot, and not a Western text read wrongly.
bool showsAnotherScript(const QString& text) {
    int64_t latin = 0, other = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                               ? QChar::surrogateToUcs4(text[i], text[i + 1])
                               : text[i].unicode();
        if (c > 0xFFFF) ++i;
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f') || (c >= 0x7F && c < 0xA0))
            return false;
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_PrivateUse || category == QChar::Other_NotAssigned)
            return false;
        if (c < 0x80 || !QChar::isLetter(c)) continue;
        const QChar::Script script = QChar::script(c);
        if (script == QChar::Script_Latin)
            ++latin;
        else if (script != QChar::Script_Common && script != QChar::Script_Inherited)
            ++other;
    }
    // A handful of letters at least: on a few high bytes among ASCII the prober's statistics say little.
    return other >= kMinLetters && other > latin;
}

} // namespace

int32_t probeCodePage(const QByteArray& bytes) {
    const QByteArray window = bytes.left(kProbeWindowBytes);
    if (window.isEmpty()) return 0;
    const std::unique_ptr<struct uchardet, decltype(&uchardet_delete)> prober(uchardet_new(), &uchardet_delete);
    if (!prober) return 0;
    if (uchardet_handle_data(prober.get(), window.constData(), size_t(window.size())) != 0) return 0;
    uchardet_data_end(prober.get());
    // An empty answer is the prober's own "not sure".
    const char* name = uchardet_get_charset(prober.get());
    if (!name || !*name) return 0;
    const int32_t cp = codePageForCharset(std::string_view(name));
    if (cp <= 0 || !isCodePageSupported(cp) || (isRefusedDeclaredCodePage(cp) && cp != codepage::Iso2022Kr))
        return 0;
    if (cp == codepage::Utf8 || cp == codepage::Utf7 || cp == codepage::Utf16LE || cp == codepage::Utf16BE ||
        cp == codepage::Utf32LE || cp == codepage::Utf32BE)
        return 0;
    // A multi-byte page may cut the window inside a character: its last few bytes do not count.
    ConversionReport report;
    QString text = decodeToQString(cp, window, &report);
    if (report.substituted != 0 && (window.size() == bytes.size() || report.firstIndex < window.size() - 8))
        return 0;
    if (!showsAnotherScript(text)) return 0;
    while (window.size() < bytes.size() && text.endsWith(QChar(0xFFFD))) text.chop(1);
    // The page must also hold the text again, so an unchanged save gives the same bytes.
    if (!canEncode(cp, reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()))) return 0;
    return cp;
}

} // namespace platform
