// The desktop's side of shell registration: one desktop entry for the program in the user's
// applications folder, with Edit and Validate actions, and the web types added to the added
// associations of the user's mimeapps.list (never to its defaults, so the user's own choices stay).
// Removal deletes the entry and takes out exactly what was added, giving back the lines as they were.
#pragma once

#include <QString>
#include <QStringList>

namespace desktopassoc {

// The entry's file name, and the folders used (from XDG_DATA_HOME and XDG_CONFIG_HOME).
QString EntryFileName();
QString ApplicationsFolder();
QString MimeAppsPath();

// The MIME types of the extensions that the desktop knows (unknown extensions are left out).
QStringList MimeTypesOf(const QStringList& extensions);

// Quotes a program path for a desktop entry's Exec key (reserved characters escaped, "%" doubled, then
// the key's own string escapes).
QString QuoteExecArgument(const QString& path);

// The entry's text: Exec runs `program` with "-o" (Edit, also the default) or "-v" (Validate) and the
// file as one argument.
QByteArray EntryText(const QString& program, const QStringList& edittypes, const QStringList& validatetypes);

// Writes the entry and adds the types; true when both were written. The original lines are kept in the
// user's settings so that Remove gives them back.
bool Add(const QString& program, const QStringList& edittypes, const QStringList& validatetypes,
         QString* error = nullptr);
// Removes the entry and the added associations; true when nothing failed (absent counts as removed).
bool Remove(QString* error = nullptr);

// mimeapps.list merging, on the file's text (kept separately testable).
struct MergeRecord {
    bool createdsection = false;
    QStringList createdtypes;   // lines that did not exist before
    QStringList changedlines;   // "type=old value" of lines that existed, as they were
};
QString AddToMimeApps(const QString& text, const QStringList& types, const QString& entry, MergeRecord& record);
QString RemoveFromMimeApps(const QString& text, const QString& entry, const MergeRecord& record);

} // namespace desktopassoc
