// The ini file: lines kept as they are, an index from folded names to lines built when needed.
#include "ini_file.h"

#include "code_pages.h"
#include "FileUpdateLock.h"
#include "SafeFileWriter.h"
#include "msg_box.h"

#include <cerrno>

#include <QFile>
#include <limits>

namespace mirex {

// Reading happens at once; a failed read leaves no lines and keeps the problem in m_read for
// readResult and UpdateFile.
IniFile::IniFile(const QString& path, int64_t maxBytes) { load(path, maxBytes); }

// Every piece of state is reset first, so an object that is loaded again keeps nothing of its
// previous file.
bool IniFile::load(const QString& path, int64_t maxBytes) {
    m_path = path;
    m_lines.clear();
    m_indexValid = false;
    m_legacy = false;
    m_damaged = false;
    m_hadNul = false;
    m_read = platform::readWholeFile(path, maxBytes);
    // Only a missing file counts as not existing; a folder, an oversized file or another failure
    // still means the path existed.
    m_existed = m_read.problem != platform::ReadProblem::Missing;
    if (!m_read.ok())
        return false;
    loadFromBytes(m_read.bytes);
    // The lines now hold the text, so the raw bytes are not kept.
    m_read.bytes = QByteArray();
    return true;
}

// A file counts as damaged when it holds a control character other than tab, CR or LF (or DEL), or
// a line that is neither blank, a comment, a section header nor a key line.
void IniFile::loadFromBytes(const QByteArray& raw) {
    QByteArray bytes = raw;
    m_damaged = false;
    m_hadNul = raw.contains('\0');
    for (const char c : raw) {
        const auto b = uchar(c);
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) {
            m_damaged = true;
            break;
        }
    }
    int mark = 0;
    // Only a UTF-8 signature is stripped; mark is its length in bytes.
    if (detectSignature(bytes, &mark) == Signature::Utf8)
        bytes.remove(0, mark);
    QString text;
    // Text that is not valid UTF-8 is read as Windows-1250, and m_legacy makes toBytes write it
    // back the same way.
    if (isValidUtf8(bytes)) {
        text = QString::fromUtf8(bytes);
    } else {
        text = decodeWin1250(bytes);
        m_legacy = true;
    }
    // A single CR LF anywhere makes every line CR LF when written: a file mixing CR LF and LF
    // comes back all CR LF.
    m_eol = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // An empty file counts as ending with a line break.
    m_finalEol = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF is folded before lone CRs, so "a\r\nb" gives two lines and not three.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines.clear();
    if (!text.isEmpty()) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        m_lines.assign(lines.begin(), lines.end());
        // "a\nb\n" splits into "a", "b", "", and the empty last entry is dropped because
        // m_finalEol writes that break back.
        if (m_finalEol && !m_lines.empty() && m_lines.back().isEmpty())
            m_lines.pop_back();
    }
    for (const QString& line : m_lines) {
        if (m_damaged)
            break;
        QString name;
        const QString t = line.trimmed();
        m_damaged = !(t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')) ||
                      sectionName(line, &name) || splitKeyLine(line, &name, nullptr));
    }
    m_indexValid = false;
}

// Control characters other than tab are removed from each line, then any line still not blank, a
// comment, a header or a key line is dropped; the result is no longer marked damaged.
void IniFile::dropDamage() {
    std::vector<QString> kept;
    for (QString line : m_lines) {
        line.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F; });
        QString name;
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')) || sectionName(line, &name) ||
            splitKeyLine(line, &name, nullptr))
            kept.push_back(line);
    }
    m_lines = std::move(kept);
    m_damaged = false;
    m_indexValid = false;
}

// Any trimmed line starting with "[" is a header. The name runs up to the first "]", or to the end
// when there is none, and is trimmed: "[ Main ] x" gives "Main".
bool IniFile::sectionName(const QString& line, QString* name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return true;
}

// The key is the trimmed text before the first "=", the value the trimmed rest: " Font = A = B"
// gives "Font" and "A = B". Blank lines, ";" lines and an empty key are rejected.
bool IniFile::splitKeyLine(const QString& line, QString* key, QString* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (key->isEmpty())
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

// The index is built only when it is needed and stays until a change that moves or removes lines
// clears m_indexValid. Key lines before the first header belong to no section and are skipped.
void IniFile::reindex() const {
    if (m_indexValid)
        return;
    m_index.clear();
    m_sectionOrder.clear();
    SectionIndex* current = nullptr;
    bool currentIsFirst = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        QString name, key;
        if (sectionName(m_lines[size_t(i)], &name)) {
            const QString f = fold(name);
            currentIsFirst = !m_index.contains(f);
            // Only a section's first occurrence sets its header line and its place in
            // m_sectionOrder, with that occurrence's spelling.
            if (currentIsFirst) {
                m_index[f].header = i;
                m_sectionOrder << name;
            }
            current = &m_index[f];
            continue;
        }
        if (!current || !splitKeyLine(m_lines[size_t(i)], &key, nullptr))
            continue;
        // A repeated section's keys are seen only where its first occurrence has none of that name;
        // new keys still go to the first occurrence.
        const QString fk = fold(key);
        if (!current->keys.contains(fk))
            current->keys.insert(fk, i);
        // lastKeyLine follows only the first occurrence, so WriteString puts new keys there even
        // when the section repeats later.
        if (currentIsFirst)
            current->lastKeyLine = i;
    }
    m_indexValid = true;
}

// The pointer points into m_index and is valid only until the index is rebuilt.
const IniFile::SectionIndex* IniFile::find(const QString& section) const {
    reindex();
    const auto it = m_index.constFind(fold(section));
    return it == m_index.constEnd() ? nullptr : &*it;
}

// The result is -1 when either the section or the key is absent.
int IniFile::keyLine(const QString& section, const QString& key) const {
    const SectionIndex* s = find(section);
    return s ? s->keys.value(fold(key), -1) : -1;
}

// The value comes from the first indexed line of that key. A missing key gives def; a present key
// with nothing after "=" gives an empty string.
QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const int line = keyLine(section, key);
    if (line < 0)
        return def;
    QString k, value;
    splitKeyLine(m_lines[size_t(line)], &k, &value);
    // One pair of matching quotes around the value is not part of it.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// An optional sign comes first, then "0x" or "$" for hexadecimal. "$FF000000" reads as 4278190080
// and wraps to -16777216. Decimal must fit an int: "2147483648" is refused, "-2147483648" is
// accepted.
bool IniFile::parseInteger(const QString& text, int* value) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        t.remove(0, 2);
        base = 16;
    } else if (t.startsWith(QLatin1Char('$'))) {
        t.remove(0, 1);
        base = 16;
    }
    if (t.isEmpty())
        return false;
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16) {
        // Hexadecimal covers the full 32 bits, as colour numbers such as $FF000000 need.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        const int32_t v = int32_t(uint32_t(magnitude));
        *value = negative ? -v : v;
        return true;
    }
    const long long v = negative ? -(long long)magnitude : (long long)magnitude;
    if (magnitude > 0x80000000ull || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *value = int(v);
    return true;
}

// A missing key and a value that is not an integer both give def.
int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const int line = keyLine(section, key);
    if (line < 0)
        return def;
    int v = 0;
    return parseInteger(ReadString(section, key, QString()), &v) ? v : def;
}

// Any nonzero integer reads as true. Text such as "true" is not an integer, so it gives def.
bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

// An existing line keeps its key and whatever stands before "=", and only the value is replaced.
// That changes no line numbers, so the index stays valid.
void IniFile::WriteString(const QString& section, const QString& key, const QString& rawValue) {
    // A line break in a value would start a new line of the file.
    QString value = rawValue;
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int line = keyLine(section, key);
    if (line >= 0) {
        const QString& old = m_lines[size_t(line)];
        const qsizetype eq = old.indexOf(QLatin1Char('='));
        m_lines[size_t(line)] = old.left(eq) + QLatin1Char('=') + value;
        return;
    }
    const QString newLine = key.trimmed() + QLatin1Char('=') + value;
    if (const SectionIndex* s = find(section)) {
        // A new key goes after the last key of the section's first occurrence, or right after the
        // header when that occurrence has no keys.
        const int after = s->lastKeyLine >= 0 ? s->lastKeyLine : s->header;
        m_lines.insert(m_lines.begin() + after + 1, newLine);
    } else {
        // A section that is not found is appended at the end of the file, header first.
        m_lines.push_back(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        m_lines.push_back(newLine);
    }
    // Inserted lines shift the numbers below them, so the index must be rebuilt.
    m_indexValid = false;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

// "1" and "0" are read back by ReadBool through ReadInteger.
void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const { return find(section) != nullptr; }

bool IniFile::ValueExists(const QString& section, const QString& key) const { return keyLine(section, key) >= 0; }

QStringList IniFile::ReadSection(const QString& section) const {
    QStringList out;
    const SectionIndex* s = find(section);
    if (!s)
        return out;
    std::vector<int> lines;
    for (int l : s->keys)
        lines.push_back(l);
    // The hash has no order, so line numbers are sorted to list keys in file order, each named
    // once with the spelling of its indexed line.
    std::sort(lines.begin(), lines.end());
    for (int l : lines) {
        QString key;
        splitKeyLine(m_lines[size_t(l)], &key, nullptr);
        out << key;
    }
    return out;
}

// Section names are returned in order of first appearance, each once.
QStringList IniFile::ReadSections() const {
    reindex();
    return m_sectionOrder;
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    const int line = keyLine(section, key);
    if (line < 0)
        return;
    // Only the indexed line, the first of that name, is removed.
    m_lines.erase(m_lines.begin() + line);
    m_indexValid = false;
}

void IniFile::EraseSection(const QString& section) {
    // Every occurrence goes, with its lines up to the next section.
    const QString f = fold(section);
    std::vector<QString> kept;
    bool inside = false;
    // Lines before the first header are kept, because inside changes only at a header.
    for (const QString& line : m_lines) {
        QString name;
        if (sectionName(line, &name))
            inside = fold(name) == f;
        if (!inside)
            kept.push_back(line);
    }
    m_lines.swap(kept);
    m_indexValid = false;
}

// m_eol goes between lines, and after the last line only when the file ended with a line break.
QByteArray IniFile::toBytes() const {
    QString text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i];
        if (i + 1 < m_lines.size() || m_finalEol)
            text += m_eol;
    }
    // A file read as Windows-1250 goes back in it: the bytes of every value nobody changed stay as
    // they were (that table is one-to-one over all bytes), where UTF-8 would turn them into other text.
    return m_legacy ? encodeWin1250(text) : text.toUtf8();
}

bool IniFile::UpdateFile(QString* error, const QString& path) {
    const QString target = path.isEmpty() ? m_path : path;
    // Only the file that was read is guarded; a different path may always be written.
    if (target == m_path && unreadable()) {
        // What was read is not what the file holds: a save would replace the whole file with it.
        if (error)
            *error = QStringLiteral("Plik nie został wczytany, więc nie jest zapisywany na nowo: ") +
                     ReadFailureText(m_read);
        // errno is set to reflect the read problem for callers that look there: a folder gives
        // EISDIR, an oversized file EFBIG, a non-file EINVAL and anything else EIO.
        errno = m_read.problem == platform::ReadProblem::Folder   ? EISDIR
                : m_read.problem == platform::ReadProblem::TooBig ? EFBIG
                : m_read.problem == platform::ReadProblem::NotAFile ? EINVAL
                                                                    : EIO;
        return false;
    }
    if (!platform::WriteFileSafely(target, toBytes(), error))
        return false;
    // After a successful save to its own path, later saves are no longer refused.
    if (target == m_path) {
        m_existed = true;
        m_read.problem = platform::ReadProblem::None; // the file now holds what this object holds
    }
    return true;
}

// The read, the change and the write all happen while the path's lock is held, so the file is read
// only after the lock is taken and written before it is released.
bool UpdateIniFileLocked(const QString& path, const std::function<void(IniFile&)>& change, QString* error) {
    const platform::FileUpdateLock lock(path);
    IniFile ini(path);
    change(ini);
    return ini.UpdateFile(error);
}

} // namespace mirex
