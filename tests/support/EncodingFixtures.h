// The table of encoding fixtures (tests/fixtures/encodings/cases.txt): one small file a row, with the code
// page each program picks and whether it shows the text. Header only; include it as
// "../support/EncodingFixtures.h" in a test built with ENCODING_FIXTURES naming that folder.
#pragma once

#include "TestFiles.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport {

struct EncodingCase {
    QString name;         // the file's name
    QString path;         // its full path
    QByteArray bytes;     // its bytes
    int quorinCodePage = 0;
    bool quorinShowsText = false;
    int mirexCodePage = -1; // -1: not looked at
    bool mirexShowsText = false;
    QString text;         // what a program that shows the text shows ("\r" and "\n" as CR and LF)
};

// The rows of the table; empty when it cannot be read or a row is malformed.
inline std::vector<EncodingCase> EncodingCases()
{
    const QString folder = QStringLiteral(ENCODING_FIXTURES);
    std::vector<EncodingCase> cases;
    for (const QByteArray& raw : FileBytes(folder + QStringLiteral("/cases.txt")).split('\n')) {
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        const QStringList f = QString::fromUtf8(raw).split(u'\t');
        if (f.size() != 6)
            return {};
        EncodingCase c;
        c.name = f[0];
        c.path = folder + u'/' + f[0];
        c.bytes = FileBytes(c.path);
        c.quorinCodePage = f[1].toInt();
        c.quorinShowsText = f[2] == QLatin1String("1");
        c.mirexCodePage = f[3] == QLatin1String("-") ? -1 : f[3].toInt();
        c.mirexShowsText = f[4] == QLatin1String("1");
        c.text = f[5];
        c.text.replace(QStringLiteral("\\r"), QStringLiteral("\r")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        cases.push_back(c);
    }
    return cases;
}

}  // namespace testsupport
