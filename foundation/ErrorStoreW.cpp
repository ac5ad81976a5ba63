// ErrorStoreW: chaining, keep-first and the typed formatter; see ErrorStoreW.h.
#include "ErrorStoreW.h"

#include "WideText.h"

#include <new>

namespace {
// Used wherever a message is absent or empty, both in chained texts and in getErrorString.
const char16_t kNoErrorText[] = u"(no error text)";
}

// Both owned strings are duplicated. hasError is derived from the copied code rather than copied,
// so a code of 0 reads as no error. The copy constructor runs this on freshly initialised members.
ErrorStoreW& ErrorStoreW::operator=(const ErrorStoreW& other) {
    if (this == &other) return *this;
    options = other.options;
    code = other.code;
    hasError = code != 0;
    message = other.message ? std::make_unique<StrStoreW>(*other.message) : nullptr;
    extratext = other.extratext ? std::make_unique<StrStoreW>(*other.extratext) : nullptr;
    return *this;
}

bool ErrorStoreW::ensureMessage() {
    // The allocation does not throw; a false return makes setErrorFormatted return 0 and leave the
    // record untouched.
    if (!message) message.reset(new (std::nothrow) StrStoreW());
    return message != nullptr;
}

int32_t ErrorStoreW::setErrorFormatted(int32_t newCode, const char16_t* format, const char16_t* text1,
                                       int32_t number1, const char16_t* text2, int32_t number2) {
    // With KeepFirstError set, a held error wins and the call still reports success.
    if ((options & KeepFirstError) && hasError) return 1;
    if (!ensureMessage()) return 0;
    code = newCode;
    hasError = code != 0;

    const char16_t* texts[2] = {text1 ? text1 : u"", text2 ? text2 : u""};
    const int32_t numbers[2] = {number1, number2};
    int nextText = 0, nextNumber = 0;
    StrStoreW out;
    const char16_t* p = format ? format : u"";
    // Walks the format once: plain runs are copied whole, and each conversion takes the next text
    // or number. A third %s or number conversion gets an empty text or 0. Example: u"%s failed
    // (%d)" with "open" and 5 gives "open failed (5)".
    while (*p) {
        if (*p != u'%') {
            const char16_t* run = p;
            while (*p && *p != u'%')
                ++p;
            out.appendString(run, int32_t(p - run));
            continue;
        }
        const char16_t* conversion = p++;
        if (*p == u'%') {
            out.appendCharacter(u'%');
            ++p;
            continue;
        }
        // l and h modifiers are skipped, so %ld reads as %d.
        while (*p == u'l' || *p == u'h')
            ++p;
        char16_t kind = *p;
        if (kind == u's' || kind == u'S') {
            out.appendString(nextText < 2 ? texts[nextText++] : u"");
            ++p;
        } else if (kind == u'd' || kind == u'i') {
            out.appendInteger(nextNumber < 2 ? numbers[nextNumber++] : 0);
            ++p;
        } else if (kind == u'u') {
            out.appendUnsigned(uint32_t(nextNumber < 2 ? numbers[nextNumber++] : 0));
            ++p;
        } else if (kind == u'x' || kind == u'X') {
            uint32_t v = uint32_t(nextNumber < 2 ? numbers[nextNumber++] : 0);
            const char16_t* digits = kind == u'x' ? u"0123456789abcdef" : u"0123456789ABCDEF";
            char16_t buf[8];
            int n = 0;
            // Digits are produced lowest first into buf, where eight suffice for 32 bits, and
            // emitted in reverse: 31 gives 'f' then '1', written as "1f".
            do {
                buf[n++] = digits[v & 15];
                v >>= 4;
            } while (v);
            while (n)
                out.appendCharacter(buf[--n]);
            ++p;
        } else {
            // Not a conversion this formatter knows: keep it as text.
            if (*p) ++p;
            // conversion still points at the '%', so "%q" is copied as "%q". A lone '%' at the
            // format's end leaves p on the terminator, and only the '%' is copied.
            out.appendString(conversion, int32_t(p - conversion));
        }
    }
    message->setString(out.getString(), out.getStringLength());
    return 1;
}

int32_t ErrorStoreW::setError(int32_t newCode, const char16_t* text) {
    if ((options & KeepFirstError) && hasError) return 1;
    // When an error is held, the new text goes first and the held one follows as "code: message".
    // Holding code 5 with "a" and setting "b" gives "b; 5: a". The composed text passes through
    // %s, so any '%' in it is not interpreted.
    StrStoreW composed(text && *text ? text : kNoErrorText);
    if (hasError) {
        StrStoreW held;
        getErrorString(held);
        composed.appendString(u"; ");
        composed.appendStore(held);
    }
    return setErrorFormatted(newCode, u"%s", composed.getString());
}

void ErrorStoreW::addErrorFrom(const ErrorStoreW& other) {
    // Adopts other's code and message and chains this record's own held error behind them through
    // setError.
    if (!other.hasError) return;
    const char16_t* text =
        (other.message && other.message->getStringLength()) ? other.message->getString() : kNoErrorText;
    // Copy first: other may be this record.
    StrStoreW copy(text);
    setError(other.code, copy.getString());
}

const char16_t* ErrorStoreW::getErrorString(StrStoreW& target) const {
    StrStoreW s;
    s.appendInteger(code);
    s.appendString(u": ");
    if (message && message->getStringLength())
        s.appendStore(*message);
    else
        s.appendString(kNoErrorText);
    // The comparison ignores letter case, so a target that differs only in case is left unchanged;
    // a different length forces the write.
    if (platform::compareWideNoCase(target.getString(), s.getString()) != 0 ||
        target.getStringLength() != s.getStringLength())
        target.setString(s.getString(), s.getStringLength());
    return target.getString();
}
