// ErrorStoreW: the error record that the foundation classes fill when an operation fails: a numeric
// identifier (a date and a sequence number, YYYYMMDDnn, one per failure site) and a message naming the
// failing operation. A later error is chained in front of the held one unless the record keeps the first.
#pragma once
#include "StrStoreW.h"

#include <cstdint>
#include <memory>

class ErrorStoreW {
public:
    static constexpr int32_t KeepFirstError = 1; // option bit 0

    explicit ErrorStoreW(int32_t options = 0) : options(options) {}
    ErrorStoreW(const ErrorStoreW& other) { *this = other; }
    ErrorStoreW& operator=(const ErrorStoreW& other);
    ~ErrorStoreW() = default;

    // Fills the message from a fixed format of the calling code. The format takes %s (the texts, in
    // order), %d, %i, %u, %x (the numbers, in order) and %%; the arguments never act as formats themselves.
    int32_t setErrorFormatted(int32_t code, const char16_t* format, const char16_t* text1 = nullptr,
                              int32_t number1 = 0, const char16_t* text2 = nullptr, int32_t number2 = 0);
    int32_t setError(int32_t code, const char16_t* text);
    void addErrorFrom(const ErrorStoreW& other);
    // "code: message" into target (left alone when it already holds that text); returns target's text.
    const char16_t* getErrorString(StrStoreW& target) const;
    bool ensureMessage();

    int32_t getErrorCode() const { return code; }
    bool getHasError() const { return hasError; }
    // The message, empty when none.
    const char16_t* getMessage() const { return message ? message->getString() : u""; }

    int32_t code = 0;
    int32_t options = 0;
    std::unique_ptr<StrStoreW> message;
    std::unique_ptr<StrStoreW> extratext;
    bool hasError = false;
};
