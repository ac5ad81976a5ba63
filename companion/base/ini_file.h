// An ini file as Windows programs keep them, for the companion's configuration and layout files.
// Sections and keys match without case and the first occurrence wins; a present key with an empty value
// reads as empty (not as the default); comments, order, blank lines and unknown keys survive a save.
// Files are read as UTF-8, or as Windows-1250 when they are not valid UTF-8 (files made on Windows),
// and written back in the encoding they were read in (a new file as UTF-8) with the file's own line
// breaks, through a temporary file and a rename.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "RegularFile.h"

namespace mirex {

class IniFile {
public:
    IniFile() = default;
    // Reads `path` when it exists; a missing file is an empty one that a save creates. The file goes
    // through the bounded reader: a folder, device, pipe or a file over `maxBytes` reads as empty, says
    // so in readResult() and is never written over by UpdateFile.
    explicit IniFile(const QString& path, int64_t maxBytes = platform::kMaxSettingsFileBytes);

    bool load(const QString& path, int64_t maxBytes = platform::kMaxSettingsFileBytes);
    // How the last load went (its bytes are not kept).
    const platform::WholeFile& readResult() const { return m_read; }
    // Something stands at the name but it could not be read.
    bool unreadable() const { return m_existed && !m_read.ok(); }
    void loadFromBytes(const QByteArray& bytes);
    QString fileName() const { return m_path; }
    bool existed() const { return m_existed; }
    bool wasWindows1250() const { return m_legacy; }
    // The bytes read hold what no ini file does (NUL or other control bytes, lines that are neither
    // blank, comment, section nor key): a save would not give them back as they were.
    bool looksDamaged() const { return m_damaged; }
    // The bytes read held a NUL: no text file at all.
    bool hadNul() const { return m_hadNul; }
    // Removes the control characters and the lines that are no ini lines, so that a save writes a sound file.
    void dropDamage();

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal with an optional sign, or hexadecimal after "0x" or "$"; anything else gives `def`.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // An integer, non-zero is true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // key names, in file order
    QStringList ReadSections() const;
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    QByteArray toBytes() const;
    // Saves to the file it was read from (or `path` when given). False with `error` set on failure;
    // the old file is then left whole.
    bool UpdateFile(QString* error = nullptr, const QString& path = QString());

    // Integer parsing as ReadInteger does it; false when `text` is no integer.
    static bool parseInteger(const QString& text, int* value);

private:
    struct SectionIndex {
        int header = -1;
        int lastKeyLine = -1;
        QHash<QString, int> keys; // folded key -> line
    };
    void reindex() const;
    const SectionIndex* find(const QString& section) const;
    int keyLine(const QString& section, const QString& key) const;
    static QString fold(const QString& s) { return s.trimmed().toCaseFolded(); }
    static bool splitKeyLine(const QString& line, QString* key, QString* value);
    static bool sectionName(const QString& line, QString* name);

    QString m_path;
    platform::WholeFile m_read;
    bool m_existed = false;
    bool m_legacy = false;
    bool m_damaged = false;
    bool m_hadNul = false;
    QString m_eol = QStringLiteral("\n");
    bool m_finalEol = true;
    std::vector<QString> m_lines;
    mutable bool m_indexValid = false;
    mutable QHash<QString, SectionIndex> m_index;
    mutable QStringList m_sectionOrder;
};

// Reads the ini file at `path`, lets `change` put this run's values in, and writes it back, holding the
// file's update lock (platform::FileUpdateLock) from before the read to after the write: two programs
// ending at the same moment each find the other's values and keep them. False with `error` set (errno
// says why) when the file could not be read or written; the old file is then left whole.
bool UpdateIniFileLocked(const QString& path, const std::function<void(IniFile&)>& change, QString* error = nullptr);

} // namespace mirex
