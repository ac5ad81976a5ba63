// Registry values: made from and read as strings, numbers, bytes and string lists, coded as the
// registry stores them.
#include "Registry.h"

#include <QtEndian>

#include <cstring>

namespace platform {

// ---------------------------------------------------------------- values

RegValue RegValue::fromString(const QString& text, uint32_t type) {
    // Each UTF-16 unit becomes two little-endian bytes, followed by a two-byte zero terminator:
    // "ab" gives 6 bytes.
    RegValue v;
    v.type = type;
    v.data.resize((text.size() + 1) * 2);
    char* p = v.data.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), p + 2 * i);
    qToLittleEndian<quint16>(0, p + 2 * text.size());
    return v;
}

RegValue RegValue::fromDword(uint32_t n) {
    RegValue v;
    v.type = REG_DWORD;
    v.data.resize(4);
    qToLittleEndian<quint32>(n, v.data.data());
    return v;
}

RegValue RegValue::fromQword(uint64_t n) {
    RegValue v;
    v.type = REG_QWORD;
    v.data.resize(8);
    qToLittleEndian<quint64>(n, v.data.data());
    return v;
}

RegValue RegValue::fromBinary(const QByteArray& bytes) {
    RegValue v;
    v.type = REG_BINARY;
    v.data = bytes;
    return v;
}

// Each string is followed by a zero unit, and fromString then adds one more. So {"a","b"} becomes
// "a\0b\0" plus the terminator, 5 units or 10 bytes, and an empty list gives 2 bytes.
RegValue RegValue::fromMultiString(const QStringList& list) {
    RegValue v;
    v.type = REG_MULTI_SZ;
    QString joined;
    for (const QString& s : list) {
        joined += s;
        joined += QChar(u'\0');
    }
    // fromString adds the final, empty string's terminator.
    v.data = fromString(joined).data;
    return v;
}

static QString utf16FromBytes(const QByteArray& data) {
    // A trailing odd byte is dropped.
    const qsizetype units = data.size() / 2;
    QString s;
    s.reserve(units);
    for (qsizetype i = 0; i < units; ++i)
        s.append(QChar(qFromLittleEndian<quint16>(data.constData() + 2 * i)));
    return s;
}

QString RegValue::toString() const {
    QString s = utf16FromBytes(data);
    // Reading stops at the first zero unit, so REG_MULTI_SZ data read this way gives only its
    // first string.
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    if (nul >= 0)
        s.truncate(nul);
    return s;
}

uint32_t RegValue::toDword() const {
    // Data shorter than 4 bytes reads as 0.
    return data.size() >= 4 ? qFromLittleEndian<quint32>(data.constData()) : 0;
}

uint64_t RegValue::toQword() const {
    if (data.size() >= 8)
        return qFromLittleEndian<quint64>(data.constData());
    // Data of 4 to 7 bytes reads as a DWORD; fewer than 4 bytes gives 0.
    return toDword();
}

QStringList RegValue::toMultiString() const {
    QStringList out;
    const QString s = utf16FromBytes(data);
    qsizetype start = 0;
    // The list ends at the first empty string, so an empty string inside the list drops everything
    // after it. Data with no final zero still gives its last string, up to the end.
    while (start < s.size()) {
        qsizetype nul = s.indexOf(QChar(u'\0'), start);
        if (nul < 0)
            nul = s.size();
        if (nul == start)
            break; // the empty string that ends the list
        out.append(s.mid(start, nul - start));
        start = nul + 1;
    }
    return out;
}

} // namespace platform
