// The ELF extent check behind LibraryFileIsWhole: only the headers are read, never mapped.
#include "LibraryFile.h"

#include <QFile>

#include <elf.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

// Every failure in this file returns through here. `why` is filled only when the caller passed
// one, and the result is always false.
bool Fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// An extent [offset, offset + length) inside a file of `size` bytes, without overflow.
bool Inside(uint64_t offset, uint64_t length, uint64_t size)
{
    // Once offset <= size holds, size - offset cannot wrap, so testing length against it avoids
    // the overflow of offset + length. For example, offset 2^64-8, length 16 and size 100 fail the
    // first test instead of wrapping to a small end.
    return offset <= size && length <= size - offset;
}

bool ReadAt(QFile& file, uint64_t offset, void* into, uint64_t length)
{
    // A seek past the end or a short read both count as failure. The callers rely on exact
    // lengths.
    return file.seek(qint64(offset)) && file.read(static_cast<char*>(into), qint64(length)) == qint64(length);
}

// One body serves both ELF classes. LibraryFileIsWhole picks the 32- or 64-bit header types from
// e_ident[EI_CLASS].
template <typename Ehdr, typename Phdr, typename Shdr>
bool CheckTables(QFile& file, uint64_t size, QString* why)
{
    Ehdr header;
    if (!ReadAt(file, 0, &header, sizeof header))
        return Fail(why, QStringLiteral("the ELF header is cut short"));
    if (header.e_phnum > 0) {
        // The table is read straight into an array of Phdr, so the entry size must equal the
        // struct's size exactly.
        if (header.e_phentsize != sizeof(Phdr))
            return Fail(why, QStringLiteral("the program header size is wrong"));
        // e_phnum is 16 bits, so the product is at most 65535 times the entry size and cannot
        // overflow 64 bits.
        const uint64_t tablelength = uint64_t(header.e_phnum) * sizeof(Phdr);
        if (!Inside(header.e_phoff, tablelength, size))
            return Fail(why, QStringLiteral("the program header table lies beyond the file's end"));
        std::vector<Phdr> segments(header.e_phnum);
        if (!ReadAt(file, header.e_phoff, segments.data(), tablelength))
            return Fail(why, QStringLiteral("the program header table cannot be read"));
        // A segment with p_filesz 0 takes no bytes from the file, so it has no extent to check.
        for (const Phdr& p : segments)
            if (p.p_filesz > 0 && !Inside(p.p_offset, p.p_filesz, size))
                return Fail(why, QStringLiteral("a segment lies beyond the file's end"));
    } else if (header.e_type == ET_DYN || header.e_type == ET_EXEC) {
        // A shared object or executable with no program headers gives the loader nothing to map.
        // Other types, such as relocatable files, may lack them.
        return Fail(why, QStringLiteral("the file has no segments"));
    }
    if (header.e_shnum > 0) {
        if (header.e_shentsize != sizeof(Shdr))
            return Fail(why, QStringLiteral("the section header size is wrong"));
        const uint64_t tablelength = uint64_t(header.e_shnum) * sizeof(Shdr);
        if (!Inside(header.e_shoff, tablelength, size))
            return Fail(why, QStringLiteral("the section header table lies beyond the file's end"));
        std::vector<Shdr> sections(header.e_shnum);
        if (!ReadAt(file, header.e_shoff, sections.data(), tablelength))
            return Fail(why, QStringLiteral("the section header table cannot be read"));
        // SHT_NOBITS sections take no file space and SHT_NULL entries are placeholders, so their
        // offsets are not checked.
        for (const Shdr& s : sections)
            if (s.sh_type != SHT_NOBITS && s.sh_type != SHT_NULL && s.sh_size > 0 &&
                !Inside(s.sh_offset, s.sh_size, size))
                return Fail(why, QStringLiteral("a section lies beyond the file's end"));
    }
    return true;
}

}  // namespace

bool LibraryFileIsWhole(const QString& path, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(why, file.errorString());
    // A pipe or device has no fixed size and cannot be sought, so the extent checks would mean
    // nothing.
    if (file.isSequential())
        return Fail(why, QStringLiteral("not a regular file"));
    const uint64_t size = uint64_t(file.size());
    unsigned char ident[EI_NIDENT];
    // The size is tested first, so a short file reports this reason rather than a read failure.
    if (size < sizeof ident || !ReadAt(file, 0, ident, sizeof ident))
        return Fail(why, QStringLiteral("the file is too short for an ELF header"));
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return Fail(why, QStringLiteral("not an ELF file"));
    if (ident[EI_CLASS] == ELFCLASS64)
        return CheckTables<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(file, size, why);
    if (ident[EI_CLASS] == ELFCLASS32)
        return CheckTables<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(file, size, why);
    return Fail(why, QStringLiteral("an unknown ELF class"));
}

}  // namespace platform
