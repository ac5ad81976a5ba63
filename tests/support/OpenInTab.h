// Writes a page to a file and opens it in a tab of the main window, as File > Open would. Null, with the
// reason, when either step fails.
#pragma once

#include "QuorinQEForm.h"
#include "fileinfoclass.h"
#include "tabinfoclass.h"

#include <QFile>
#include <QString>

namespace testsupport {

inline fileinfoclass* OpenInTab(TQuorinQEForm& form, const QString& path, const QByteArray& bytes, QString* why)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        *why = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return nullptr;
    }
    f.close();
    const StrStoreW name(path);
    fileinfoclass* made = nullptr;
    AddNewFileTabParmClass parms;
    parms.filename = name.getString();
    parms.flags = 0x400;
    parms.result = &made;
    if (form.AddNewFileTab(&parms) != 0 || !made) {
        *why = QStringLiteral("the tab for %1 did not open").arg(path);
        return nullptr;
    }
    return made;
}

}  // namespace testsupport
