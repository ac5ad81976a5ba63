// The desktop entry and the mimeapps.list added associations that mirror the shell verbs.
#include "DesktopAssociations.h"
#include "UserFolders.h"

#include "Options.h"
#include "ProcessLauncher.h"
#include "Registry.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace desktopassoc {

namespace {

// Only this section is ever read or edited, never the defaults section. The header is compared
// after trimming, so an indented header still matches.
const QString kSection = QStringLiteral("[Added Associations]");

// Where the merge record lives between a registration and its removal.
QString RecordKey() { return QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Shell\\DesktopAssociations"); }

// Any line whose trimmed text starts with "[" ends the current section, whatever its name.
bool IsSectionHeader(const QString& line) { return line.trimmed().startsWith(QLatin1Char('[')); }

// A line without "=" (blank or comment) gets an empty key. That never equals a MIME type, so the
// searches below pass over such lines.
QString KeyOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

// Everything after the first "=", untrimmed, so a rebuilt line keeps the user's value as written:
// "text/html=a.desktop;b.desktop;" gives "a.desktop;b.desktop;".
QString ValueOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// The value with the entry added at the end of its list.
QString WithEntry(const QString& value, const QString& entry)
{
    // A missing ";" is supplied before the entry: "a.desktop" with "e.desktop" gives
    // "a.desktop;e.desktop;", and an empty value gives "e.desktop;".
    QString v = value;
    if (!v.isEmpty() && !v.endsWith(QLatin1Char(';')))
        v += QLatin1Char(';');
    return v + entry + QLatin1Char(';');
}

// The value's list without the entry (empty items dropped); the trailing ";" kept when there was one.
QString WithoutEntry(const QString& value, const QString& entry)
{
    // removeAll drops every copy of the entry. For example "a;x;;b;" without "x" gives "a;b;", and
    // "x;" alone gives the empty string, which callers take as "remove the line".
    QStringList items = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    items.removeAll(entry);
    if (items.isEmpty())
        return {};
    return items.join(QLatin1Char(';')) + (value.endsWith(QLatin1Char(';')) ? QStringLiteral(";") : QString());
}

bool HasEntry(const QString& value, const QString& entry)
{
    // Matches whole list items only, so "e.desktop" is not found inside "xe.desktop".
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts).contains(entry);
}

// The range of the section's lines after its header: [begin, end); -1 when there is no section.
int FindSection(const QStringList& lines, int& end)
{
    // Only the first matching section is used. For ["[Default Applications]", "a=b", "[Added
    // Associations]", "t=x;"] it returns 2 with end 4, since no later header stops the scan.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == kSection) {
            end = i + 1;
            while (end < lines.size() && !IsSectionHeader(lines[end]))
                ++end;
            return i;
        }
    }
    end = -1;
    return -1;
}

MergeRecord LoadRecord(bool* createdfile)
{
    // A missing record key gives an empty record and leaves *createdfile as the caller set it.
    // Each value is read on its own, so a missing one keeps its default.
    MergeRecord record;
    platform::RegKey key;
    if (platform::RegKey::openKey(platform::HKEY_CURRENT_USER, RecordKey(), platform::KEY_READ, key) !=
        platform::ERROR_SUCCESS)
        return record;
    uint32_t v = 0;
    if (key.queryDword(QStringLiteral("CreatedSection"), v) == platform::ERROR_SUCCESS)
        record.createdsection = v != 0;
    if (createdfile && key.queryDword(QStringLiteral("CreatedFile"), v) == platform::ERROR_SUCCESS)
        *createdfile = v != 0;
    platform::RegValue value;
    if (key.queryValue(QStringLiteral("CreatedTypes"), value) == platform::ERROR_SUCCESS)
        record.createdtypes = value.toMultiString();
    if (key.queryValue(QStringLiteral("ChangedLines"), value) == platform::ERROR_SUCCESS)
        record.changedlines = value.toMultiString();
    return record;
}

bool SaveRecord(const MergeRecord& record, bool createdfile)
{
    // All four values are written each time, replacing the earlier record. The && chain stops at
    // the first failed write and reports false.
    platform::RegKey key;
    if (platform::RegKey::createKey(platform::HKEY_CURRENT_USER, RecordKey(), platform::KEY_ALL_ACCESS, key) !=
        platform::ERROR_SUCCESS)
        return false;
    return key.setDword(QStringLiteral("CreatedSection"), record.createdsection ? 1 : 0) == platform::ERROR_SUCCESS &&
           key.setDword(QStringLiteral("CreatedFile"), createdfile ? 1 : 0) == platform::ERROR_SUCCESS &&
           key.setMultiString(QStringLiteral("CreatedTypes"), record.createdtypes) == platform::ERROR_SUCCESS &&
           key.setMultiString(QStringLiteral("ChangedLines"), record.changedlines) == platform::ERROR_SUCCESS;
}

void RefreshDesktopCache()
{
    // The cache tool is optional: without it the desktop reads the entries itself on its next scan.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return;
    platform::LaunchRequest request;
    request.program = tool;
    request.arguments = {ApplicationsFolder()};
    request.lastLimitMs = 30000;
    // The tool's outcome is not looked at: a failed refresh leaves the entry and mimeapps.list as
    // written.
    platform::ProcessLauncher::RunAndCapture(request);
}

} // namespace

QString EntryFileName() { return QStringLiteral("orvane-quorin.desktop"); }
// Add creates this folder when missing; Remove only deletes the entry inside it.
QString ApplicationsFolder() { return platform::userDataHome() + QStringLiteral("/applications"); }
QString MimeAppsPath() { return platform::userConfigHome() + QStringLiteral("/mimeapps.list"); }

QStringList MimeTypesOf(const QStringList& extensions)
{
    QMimeDatabase db;
    QStringList types;
    for (const QString& ext : extensions) {
        // The "x" prefix turns an extension such as ".html" into a file name the database can
        // match by extension. Types the database only knows as its default type are dropped.
        // Duplicates keep their first position.
        const QMimeType type = db.mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension);
        if (!type.isValid() || type.isDefault())
            continue;
        if (!types.contains(type.name()))
            types << type.name();
    }
    return types;
}

QString QuoteExecArgument(const QString& path)
{
    QString quoted;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // In an Exec value "%" starts a field code, so a literal percent must appear as "%%". For
    // "/a$b%c" the steps give "/a\$b%c", then "/a\$b%%c" inside quotes, and finally "/a\\$b%%c"
    // after the backslashes double.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The value of a desktop entry key is itself a string with escapes: every backslash doubles again.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

QByteArray EntryText(const QString& program, const QStringList& edittypes, const QStringList& validatetypes)
{
    // The union of both lists, edit types first and without duplicates, is what MimeType=
    // announces. Add builds the same union for mimeapps.list.
    QStringList all = edittypes;
    for (const QString& t : validatetypes)
        if (!all.contains(t))
            all << t;
    const QString exec = QuoteExecArgument(program);
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Tagsmith Lite\n");
    text += QStringLiteral("Comment=Edit or validate web documents with Tagsmith Lite\n");
    // %f hands the desktop's single local file over as one argument after the option.
    text += QStringLiteral("Exec=%1 -o %f\n").arg(exec);
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("MimeType=%1;\n").arg(all.join(QLatin1Char(';')));
    text += QStringLiteral("Actions=Edit;Validate;\n");
    text += QStringLiteral("\n[Desktop Action Edit]\n");
    text += QStringLiteral("Name=Edit with Tagsmith Lite\n");
    text += QStringLiteral("Exec=%1 -o %f\n").arg(exec);
    text += QStringLiteral("\n[Desktop Action Validate]\n");
    text += QStringLiteral("Name=Validate with Tagsmith Lite\n");
    text += QStringLiteral("Exec=%1 -v %f\n").arg(exec);
    return text.toUtf8();
}

QString AddToMimeApps(const QString& text, const QStringList& types, const QString& entry, MergeRecord& record)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A text that ends in a line break splits into a last empty item; it stays last.
    const bool trailing = !text.isEmpty() && text.endsWith(QLatin1Char('\n'));
    if (trailing)
        lines.removeLast();
    // An empty text splits into one empty item; clearing it keeps the merged text from starting
    // with a blank line.
    if (text.isEmpty())
        lines.clear();
    int end = -1;
    int header = FindSection(lines, end);
    // Without the section, it is appended at the end, and createdsection lets RemoveFromMimeApps
    // drop it again once it is empty.
    if (header < 0) {
        lines << kSection;
        header = lines.size() - 1;
        end = lines.size();
        record.createdsection = true;
    }
    for (const QString& type : types) {
        int found = -1;
        // Only keys inside the section are searched, so the same type in another section is never
        // touched.
        for (int i = header + 1; i < end; ++i)
            if (KeyOf(lines[i]) == type) {
                found = i;
                break;
            }
        if (found < 0) {
            // After the section's last key line, so blank lines before the next section stay where they were.
            int at = end;
            while (at > header + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, type + QLatin1Char('=') + entry + QLatin1Char(';'));
            // The section grew by one line; without this the next type's search would miss the
            // line just added.
            ++end;
            // A created type has no original to give back: removal just takes the entry out and
            // drops the line when nothing is left.
            if (!record.createdtypes.contains(type))
                record.createdtypes << type;
            continue;
        }
        const QString value = ValueOf(lines[found]);
        // The entry is already listed, so the line is neither changed nor recorded, and a repeated
        // Add leaves the text as it was.
        if (HasEntry(value, entry))
            continue;
        // Only the first original of a type is recorded. A record loaded from an earlier Add keeps
        // the line as it was before any change, and lines this code created are never recorded as
        // changed.
        bool known = false;
        for (const QString& saved : record.changedlines)
            known = known || KeyOf(saved) == type;
        if (!known && !record.createdtypes.contains(type))
            record.changedlines << lines[found];
        // The key part up to and including "=" is kept exactly as written, spacing included; only
        // the value gets the entry.
        lines[found] = lines[found].left(lines[found].indexOf(QLatin1Char('=')) + 1) + WithEntry(value, entry);
    }
    // The result always ends in one line break, even when the input had none.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString RemoveFromMimeApps(const QString& text, const QString& entry, const MergeRecord& record)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool trailing = text.endsWith(QLatin1Char('\n'));
    if (trailing)
        lines.removeLast();
    int end = -1;
    const int header = FindSection(lines, end);
    // No section means nothing was added here, so the text comes back unchanged and Remove writes
    // nothing.
    if (header < 0)
        return text;
    // Walks backwards so that removeAt does not shift lines still to be visited. Every key in the
    // section that lists the entry is edited, not only the recorded types.
    for (int i = end - 1; i > header; --i) {
        const QString type = KeyOf(lines[i]);
        if (type.isEmpty())
            continue;
        const QString value = ValueOf(lines[i]);
        if (!HasEntry(value, entry))
            continue;
        QString original;
        // When several saved lines have the type, the last one wins.
        for (const QString& saved : record.changedlines)
            if (KeyOf(saved) == type)
                original = saved;
        // For saved "text/html=a.desktop" and the current value "a.desktop;e.desktop;", WithEntry
        // rebuilds exactly that, so the saved line returns verbatim. A value the user changed
        // since fails this test and only loses the entry.
        if (!original.isEmpty() && WithEntry(ValueOf(original), entry) == value) {
            lines[i] = original; // unchanged since we added to it: the line as it was
            continue;
        }
        // The user's other entries stay; a line left with no entries is removed, and end shrinks
        // with it for the check below.
        const QString rest = WithoutEntry(value, entry);
        if (rest.isEmpty()) {
            lines.removeAt(i);
            --end;
        } else {
            lines[i] = lines[i].left(lines[i].indexOf(QLatin1Char('=')) + 1) + rest;
        }
    }
    // The header and its remaining lines go only when this code created the section and only blank
    // lines are left in it.
    if (record.createdsection) {
        bool empty = true;
        for (int i = header + 1; i < end; ++i)
            empty = empty && lines[i].trimmed().isEmpty();
        if (empty)
            lines.erase(lines.begin() + header, lines.begin() + end);
    }
    // An empty result tells Remove that the whole file may be deleted when it was created by Add.
    if (lines.isEmpty())
        return {};
    return lines.join(QLatin1Char('\n')) + (trailing ? QStringLiteral("\n") : QString());
}

bool Add(const QString& program, const QStringList& edittypes, const QStringList& validatetypes, QString* error)
{
    // Steps run in order (entry file, mimeapps.list, record); an early failure returns and leaves
    // the steps already done in place.
    const QString folder = ApplicationsFolder();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(folder);
        return false;
    }
    if (!platform::WriteFileSafely(QDir(folder).filePath(EntryFileName()),
                                   EntryText(program, edittypes, validatetypes), error))
        return false;

    bool createdfile = false;
    // Starts from the stored record, so a second Add keeps the originals and the created-file flag
    // of the first.
    MergeRecord record = LoadRecord(&createdfile);
    const QString path = MimeAppsPath();
    QString text;
    // A missing file counts as empty text and marks the file as created by us. Any other read
    // problem stops before anything is merged, so an unreadable file is never overwritten.
    const platform::WholeFile file = platform::readWholeFile(path, platform::kMaxSettingsFileBytes);
    if (file.ok()) {
        text = QString::fromUtf8(file.bytes);
    } else if (file.problem == platform::ReadProblem::Missing) {
        createdfile = true;
    } else {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, platform::readProblemText(file));
        return false;
    }
    QStringList all = edittypes;
    for (const QString& t : validatetypes)
        if (!all.contains(t))
            all << t;
    const QString merged = AddToMimeApps(text, all, EntryFileName(), record);
    // Written only when the merge changed something. mkpath's result is not checked; a missing
    // folder shows up as the write's error.
    if (merged != text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!platform::WriteFileSafely(path, merged.toUtf8(), error))
            return false;
    }
    // The record is saved and the cache refreshed even when the text was unchanged. The result
    // then depends on the record save alone.
    const bool saved = SaveRecord(record, createdfile);
    RefreshDesktopCache();
    return saved;
}

bool Remove(QString* error)
{
    // Each step runs even after an earlier one failed, and ok gathers the failures.
    bool ok = true;
    const QString entry = QDir(ApplicationsFolder()).filePath(EntryFileName());
    // An entry that is already absent counts as removed.
    if (QFileInfo::exists(entry) && !QFile::remove(entry)) {
        ok = false;
        if (error)
            *error = QStringLiteral("%1 cannot be removed.").arg(entry);
    }
    bool createdfile = false;
    const MergeRecord record = LoadRecord(&createdfile);
    const QString path = MimeAppsPath();
    // A missing mimeapps.list has nothing to undo. A file that cannot be read makes the result
    // false without setting *error.
    if (platform::fileKind(path) != platform::FileKind::Missing) {
        const platform::WholeFile file = platform::readWholeFile(path, platform::kMaxSettingsFileBytes);
        if (file.ok()) {
            const QString text = QString::fromUtf8(file.bytes);
            const QString rest = RemoveFromMimeApps(text, EntryFileName(), record);
            // The file is deleted only when Add created it and nothing is left; otherwise it is
            // rewritten only if the text changed.
            if (rest.isEmpty() && createdfile) {
                ok = QFile::remove(path) && ok;
            } else if (rest != text) {
                ok = platform::WriteFileSafely(path, rest.toUtf8(), error) && ok;
            }
        } else {
            ok = false;
        }
    }
    // The record is deleted whatever happened above, and this deletion does not count toward the
    // result.
    platform::RegKey key;
    if (platform::RegKey::openKey(platform::HKEY_CURRENT_USER, QString::fromUtf16(kSettingsKey), platform::KEY_ALL_ACCESS,
                                  key) == platform::ERROR_SUCCESS)
        key.deleteTree(QStringLiteral("Shell\\DesktopAssociations"));
    RefreshDesktopCache();
    return ok;
}

} // namespace desktopassoc
