// Pieces of bench_window: the pages it writes (the needles in the first and the last lines, the page in
// Windows-1250 and in UTF-16) and small helpers (medians, the process's memory, a home copied). Header
// only, for bench_window.cpp.
#pragma once

#include "../support/BenchPage.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace benchwindow {

// Each has a "s" or a "k", letters that a caseless search also matches with characters beyond ASCII (the
// long s, the Kelvin sign): the finds timed are those most words meet.
const char* const kNeedle = "quorinsearchneedle";
// In the first lines, found backwards from the end; it shares no first letter with the other, so a
// search bar that searches as it is typed meets neither on the way to the other.
const char* const kFirstNeedle = "pagetopkeyneedle";

double median(std::vector<double> v, double share = 0.5) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double d) { return d < 0; }), v.end());
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(share * double(v.size())))];
}

long statusKb(qint64 pid, const char* field) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The high-water mark starts again from the resident memory now (Linux 4.0 on).
void resetPeak(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!it.fileInfo().isSymLink())
            QFile::copy(path, target);
    }
}

QByteArray withNeedle(QByteArray page) {
    const qsizetype at = page.lastIndexOf("</body>");
    page.insert(at, QByteArray("<p>") + kNeedle + "</p>\r\n");
    const QByteArray body("<body>\r\n");
    page.insert(page.indexOf(body) + body.size(), QByteArray("<p>") + kFirstNeedle + "</p>\r\n");
    return page;
}

// The page in Windows-1250, declared so: its Polish letters in their single bytes, its CJK text in ASCII.
QByteArray windows1250(QByteArray page) {
    const std::pair<const char*, const char*> letters[] = {
        {"\xC5\xBC", "\xBF"}, {"\xC3\xB3", "\xF3"},
        {"\xC5\x82", "\xB3"}, {"\xC4\x87", "\xE6"},
        {"\xC4\x99", "\xEA"}, {"\xC5\x9B", "\x9C"},
        {"\xC4\x85", "\xB9"}, {"\xC5\xBA", "\x9F"},
        {"\xC5\x84", "\xF1"}, {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "nihongo"}};
    for (const auto& [from, to] : letters)
        page.replace(from, to);
    page.replace("<head>", "<head><meta charset=\"windows-1250\">");
    return page;
}

QByteArray utf16(const QByteArray& page) {
    const QString text = QString::fromUtf8(page);
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

} // namespace benchwindow
