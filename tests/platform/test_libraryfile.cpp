// A library file cut short is seen before it is mapped: this test's own executable (an ELF object like
// any library) passes whole, and fails cut at each of its parts' ends, as do files that are no ELF.
#include "LibraryFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray OwnExecutable()
{
    QFile self(QStringLiteral("/proc/self/exe"));
    return self.open(QIODevice::ReadOnly) ? self.readAll() : QByteArray();
}

QString Written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

TEST(LibraryFile, WholeObjectPassesAndEveryCutFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray whole = OwnExecutable();
    ASSERT_GT(whole.size(), 4096);
    QString why;
    EXPECT_TRUE(platform::LibraryFileIsWhole(Written(dir, "whole.so", whole), &why)) << why.toStdString();

    const struct {
        const char* what;
        qsizetype length;
    } cuts[] = {
        {"one byte short (the section table's end)", whole.size() - 1},
        {"half", whole.size() / 2},
        {"a tenth", whole.size() / 10},
        {"the program header table cut", 80},
        {"the ELF header cut", 40},
        {"the identification only", 16},
        {"empty", 0},
    };
    for (const auto& c : cuts) {
        const QString path = Written(dir, QStringLiteral("cut.so"), whole.left(c.length));
        ASSERT_FALSE(path.isEmpty());
        EXPECT_FALSE(platform::LibraryFileIsWhole(path, &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
    }
}

TEST(LibraryFile, WhatIsNoLibraryFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(platform::LibraryFileIsWhole(Written(dir, "text.so", QByteArray(8192, 'x'))));
    EXPECT_FALSE(platform::LibraryFileIsWhole(dir.filePath("missing.so")));
    EXPECT_FALSE(platform::LibraryFileIsWhole(dir.path()));
    EXPECT_FALSE(platform::LibraryFileIsWhole(QStringLiteral("/dev/zero")));
}

}  // namespace
