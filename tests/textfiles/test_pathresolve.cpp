// Path and URL resolving: Windows-style texts (as stored files and URLs made there need) and this
// system's own "/" paths, side by side in the same tables.
#include "PathResolve.h"
#include "StrStoreW.h"

#include <gtest/gtest.h>

#include <string>

using namespace pathresolve;

namespace {

std::string U8(const std::u16string &s)
{
    // Keeps ASCII and turns every other unit into '?', which is enough for messages.
    // FileUrlsTable, whose results hold non-ASCII, compares the UTF-16 strings directly.
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// base and link go in; result is the return code, and expected is the text left in the output
// string.
struct ResolveCase {
    const char16_t *base;
    const char16_t *link;
    int flags;
    int result;
    const char16_t *expected;
};

}  // namespace

TEST(PathResolve, ResolveRelativePathTable)
{
    // Flags 5 and 6 are bit 4 plus the backslash (1) or slash (2) separator; bit 4 alone names no
    // separator and gives -2. The base's last part is dropped before joining. -1 means ".."
    // climbed above the root. "/home/u/site" has three parts, so three ".." reach "/x.htm" and a
    // fourth fails, while "C:\site\docs" has two, so three already fail.
    const ResolveCase cases[] = {
        // Windows-style document paths with the backslash flag.
        {u"C:\\site\\docs\\page.htm", u"img\\a.png", 5, 0, u"C:\\site\\docs\\img\\a.png"},
        {u"C:\\site\\docs\\page.htm", u"..\\img\\a.png", 5, 0, u"C:\\site\\img\\a.png"},
        {u"C:\\site\\docs\\page.htm", u"\\top.htm", 5, 0, u"C:\\top.htm"},
        {u"C:\\site\\docs\\page.htm", u"..\\..\\..\\x.htm", 5, -1, u""},
        {u"C:\\site\\docs\\page.htm", u"D:\\x.htm", 5, 0, u"D:\\x.htm"},
        {u"C:\\site\\docs\\page.htm", u"http://h/a/../b.htm", 5, 0, u"http://h/a/../b.htm"},
        {u"C:\\site\\docs\\page.htm", u".\\.\\a.htm", 5, 0, u"C:\\site\\docs\\a.htm"},
        {u"C:\\site\\docs\\", u"a.htm", 5, 0, u"C:\\site\\docs\\a.htm"},
        {u"  C:\\site\\docs\\page.htm  ", u"  a.htm ", 5, 0, u"C:\\site\\docs\\a.htm"},
        {u"C:\\site\\docs\\page.htm", u"a.htm", 4, -2, u""},
        {u"\\\\server\\share\\p.htm", u"..\\..\\x.htm", 5, -1, u""},
        {u"\\\\server\\share\\p.htm", u"\\x.htm", 5, 0, u"\\\\server\\x.htm"},
        // This system's paths with the slash flag.
        {u"/home/u/site/page.htm", u"img/a.png", 6, 0, u"/home/u/site/img/a.png"},
        {u"/home/u/site/page.htm", u"../img/a.png", 6, 0, u"/home/u/img/a.png"},
        {u"/home/u/site/page.htm", u"/top.htm", 6, 0, u"/top.htm"},
        {u"/home/u/site/page.htm", u"../../../x.htm", 6, 0, u"/x.htm"},
        {u"/home/u/site/page.htm", u"../../../../x.htm", 6, -1, u""},
        {u"/home/u/site/page.htm", u"a/./b/../c.htm", 6, 0, u"/home/u/site/a/c.htm"},
        {u"/home/u/site/page.htm", u"a:b.htm", 6, 0, u"a:b.htm"},
        // URLs: the query of the base goes, the host stays.
        {u"http://h/dir/page.php?x=1/2", u"a.htm", 6, 0, u"http://h/dir/a.htm"},
        {u"http://h/dir/page.htm", u"/x.htm", 6, 0, u"http://h/x.htm"},
        {u"http://h/dir/page.htm", u"../../x.htm", 6, -1, u""},
        // Network-path references.
        {u"C:\\site\\page.htm", u"//host/x", 5, 0, u"file://host/x"},
        {u"C:\\site\\page.htm", u"//host", 5, 0, u"file://host/"},
        {u"https://a.org/d/p.htm", u"//host/x", 6, 0, u"https://host/x"},
        {u"https://a.org/d/p.htm", u"//host", 6, 0, u"https://host/"},
        {u"/home/u/p.htm", u"//host/x", 6, 0, u"file://host/x"},
        {u"https://a.org/p.htm", u"//host/a/../../x", 6, -3, u""},
    };
    for (const ResolveCase &c : cases) {
        // out starts as "junk" to show it is overwritten in every row: emptied on failure,
        // replaced on success.
        std::u16string out = u"junk";
        EXPECT_EQ(ResolveRelativePath(out, c.base, c.link, c.flags), c.result)
            << U8(c.base) << " + " << U8(c.link);
        EXPECT_EQ(U8(out), U8(c.expected)) << U8(c.base) << " + " << U8(c.link);
    }
}

TEST(PathResolve, ResolveNetworkPathReferenceNeedsLocalBaseOrScheme)
{
    std::u16string out;
    // status starts at 7, and only the output is checked. Each base below has no scheme to lend,
    // so the result is empty.
    int status = 7;
    // A relative base has neither a drive nor a scheme: nothing to take the scheme from.
    ResolveNetworkPathReference(out, u"docs/page.htm", u"//host/x", 6, status);
    EXPECT_TRUE(out.empty());
    // Without the slash flag a "/" base is not a local path (Windows semantics).
    ResolveNetworkPathReference(out, u"/home/p.htm", u"//host/x", 5, status);
    EXPECT_TRUE(out.empty());
    // The first "//" must directly follow the first ":".
    ResolveNetworkPathReference(out, u"a//b:c//d", u"//host/x", 6, status);
    EXPECT_TRUE(out.empty());
}

TEST(PathResolve, CollapseDotSegmentsTable)
{
    // Flag 1 makes "\" the separator and flag 2 makes it "/"; with 0 the status is -1 and the text
    // empty. A ".." above a URL's host gives -2 and an empty result. A final "." or ".." with no
    // separator after it stays in place.
    struct Case {
        const char16_t *text;
        int flags;
        int status;
        const char16_t *expected;
    } cases[] = {
        {u"a/./b/../c", 2, 0, u"a/c"},
        {u"a\\.\\b\\..\\c", 1, 0, u"a\\c"},
        {u"a/./b/../c", 1, 0, u"a/./b/../c"},  // slashes are not separators with the backslash flag
        {u"http://h/../x", 2, -2, u""},
        {u"a/b/..", 2, 0, u"a/b/.."},  // a final ".." stays
        {u"a/b/.", 2, 0, u"a/b/."},
        {u"/a/../b", 2, 0, u"/b"},
        {u"a/b", 0, -1, u""},
        {u"", 2, 0, u""},
    };
    for (const Case &c : cases) {
        // 99 is overwritten on every row, so each expected status is one the call actually set.
        int status = 99;
        EXPECT_EQ(U8(CollapseDotSegments(c.text, c.flags, status)), U8(c.expected)) << U8(c.text);
        EXPECT_EQ(status, c.status) << U8(c.text);
    }
}

TEST(PathResolve, RemoveLastPathPartKeepsSchemeHostAndServer)
{
    // The result is 1 after a part was removed. It is 0 when only a scheme and host, a server name
    // or a drive is left, and -1 without any separator flag. A trailing separator goes together
    // with the part, while "C:\" loses its backslash and still returns 0. Surrounding spaces are
    // trimmed first.
    struct Case {
        const char16_t *text;
        int flags;
        int result;
        const char16_t *after;
    } cases[] = {
        {u"http://host/folder", 2, 1, u"http://host"},
        {u"http://host", 2, 0, u"http://host"},
        {u"http://host/folder/", 2, 1, u"http://host"},
        {u"\\\\server\\dir", 1, 1, u"\\\\server"},
        {u"\\\\server", 1, 0, u"\\\\server"},
        {u"C:\\", 1, 0, u"C:"},
        {u"/home", 2, 1, u""},
        {u"a\\b/c", 3, 1, u"a\\b"},  // slash wins when both flags are given
        {u"a/b", 0, -1, u"a/b"},
        {u" a/b ", 2, 1, u"a"},
    };
    for (const Case &c : cases) {
        std::u16string t = c.text;
        EXPECT_EQ(RemoveLastPathPart(t, c.flags), c.result) << U8(c.text);
        EXPECT_EQ(U8(t), U8(c.after)) << U8(c.text);
    }
}

TEST(PathResolve, UrlPieces)
{
    // ExtractUrlFileName drops the query in every row, and flag 2 also drops the fragment, which
    // flag 0 keeps. A path ending in "/" yields its last folder, slash included.
    struct Case {
        const char16_t *url;
        int flags;
        const char16_t *name;
    } names[] = {
        {u"http://h/dir/page.php?x=1", 0, u"page.php"},
        {u"http://h/dir/", 0, u"dir/"},
        {u"http://h/dir/page.htm#top", 2, u"page.htm"},
        {u"http://h/dir/page.htm#top", 0, u"page.htm#top"},
        {u"http://h/dir/#top", 2, u""},
        {u"page.htm", 0, u"page.htm"},
        {u"?q", 0, u""},
        {u"", 2, u""},
    };
    for (const Case &c : names)
        EXPECT_EQ(U8(ExtractUrlFileName(c.url, c.flags)), U8(c.name)) << U8(c.url);

    // RemoveUrlQuery cuts at the first '?', RemoveUrlFragment at the last '#'.
    EXPECT_EQ(U8(RemoveUrlQuery(u"?a=1")), "");
    EXPECT_EQ(U8(RemoveUrlQuery(u"p.php?a=1?b")), "p.php");
    EXPECT_EQ(U8(RemoveUrlFragment(u"p.htm#a#b")), "p.htm#a");
    EXPECT_EQ(U8(RemoveUrlFragment(u"p.htm")), "p.htm");

    // Leading spaces are skipped. A ':' that comes after a '/' does not make a scheme.
    EXPECT_EQ(HasSchemeOrDrive(u"  http://x"), 1);
    EXPECT_EQ(HasSchemeOrDrive(u"C:\\x"), 1);
    EXPECT_EQ(HasSchemeOrDrive(u"dir/a:b"), 0);
    EXPECT_EQ(HasSchemeOrDrive(u"plain"), 0);
    // Flag 1 needs a separator after the colon, and flag 2 also accepts "c:x". The first character
    // must be a letter, and flag 0 rejects even "c:\x".
    EXPECT_TRUE(IsDrivePath(u"c:\\x", 1));
    EXPECT_FALSE(IsDrivePath(u"c:x", 1));
    EXPECT_TRUE(IsDrivePath(u"c:x", 2));
    EXPECT_FALSE(IsDrivePath(u"1:\\x", 1));
    EXPECT_FALSE(IsDrivePath(u"c:\\x", 0));
}

TEST(PathResolve, FileNamePartWindowsAndNative)
{
    bool found = false;
    // found tells whether a separator was seen. A drive colon also ends the folder part, so
    // "C:b.htm" gives "b.htm".
    EXPECT_EQ(U8(ExtractFileNamePart(u"C:\\a\\b.htm", found)), "b.htm");
    EXPECT_TRUE(found);
    EXPECT_EQ(U8(ExtractFileNamePart(u"C:b.htm", found)), "b.htm");
    EXPECT_EQ(U8(ExtractFileNamePart(u"b.htm", found)), "b.htm");
    EXPECT_FALSE(found);
    // On this system a ":" and a "\" are ordinary file-name characters.
    EXPECT_EQ(U8(ExtractNativeFileNamePart(u"/home/u/12:30 a\\b.htm", found)), "12:30 a\\b.htm");
    EXPECT_TRUE(found);
    EXPECT_EQ(U8(ExtractNativeFileNamePart(u"b.htm", found)), "b.htm");
    EXPECT_FALSE(found);
}

// Each URL is converted two ways. The Windows form drops the slash before the path, turns "/" into
// "\" and keeps "localhost" as a folder. The native form keeps the leading "/" and drops
// "localhost". Escapes decode as UTF-8, and URLs that do not convert are left unchanged.
TEST(PathResolve, FileUrlsTable)
{
    struct Case {
        const char16_t *url;
        bool converted;
        const char16_t *windows;
        const char16_t *native;
    } cases[] = {
        {u"file:///C:/a/b.htm", true, u"C:\\a\\b.htm", u"/C:/a/b.htm"},
        {u"FILE:///home/u/a.htm", true, u"home\\u\\a.htm", u"/home/u/a.htm"},
        {u"file:/home/u/a.htm", true, u"home\\u\\a.htm", u"/home/u/a.htm"},
        {u"file://localhost/home/u/a.htm", true, u"localhost\\home\\u\\a.htm", u"/home/u/a.htm"},
        {u"file:///home/u/My%20Docs/%C5%BC%C3%B3%C5%82w.htm", true, u"home\\u\\My Docs\\\u017c\u00f3\u0142w.htm",
         u"/home/u/My Docs/\u017c\u00f3\u0142w.htm"},
        // Escapes that are not UTF-8, or a zero byte, stay as written.
        {u"file:///tmp/a%FFb", true, u"tmp\\a%FFb", u"/tmp/a%FFb"},
        {u"file:///tmp/a%00b", true, u"tmp\\a%00b", u"/tmp/a%00b"},
        {u"file:///tmp/100%", true, u"tmp\\100%", u"/tmp/100%"},
        {u"http://h/a.htm", false, u"http://h/a.htm", u"http://h/a.htm"},
        {u"file:a.htm", false, u"file:a.htm", u"file:a.htm"},
    };
    for (const Case &c : cases) {
        std::u16string w = c.url, n = c.url;
        EXPECT_EQ(FileUrlToPath(w), c.converted) << U8(c.url);
        EXPECT_EQ(w, std::u16string(c.windows)) << U8(c.url);
        EXPECT_EQ(FileUrlToNativePath(n), c.converted) << U8(c.url);
        EXPECT_EQ(n, std::u16string(c.native)) << U8(c.url);
    }
}

TEST(PathResolve, StringMembers)
{
    StrStoreW s(u"old");
    // Climbing above "/" returns -1 and empties a string that held "old".
    EXPECT_EQ(s.ResolveRelativePath(u"/home/u/page.htm", u"../../../x", pathresolve::kNativeSeparator | kBaseIsFile), -1);
    EXPECT_TRUE(s.isEmpty());  // emptied on failure
    EXPECT_EQ(s.ResolveRelativePath(u"/home/u/page.htm", u"img/a.png", pathresolve::kNativeSeparator | kBaseIsFile), 0);
    EXPECT_EQ(U8(std::u16string(s.view())), "/home/u/img/a.png");
    // A null base and a null link give -2.
    EXPECT_EQ(s.ResolveRelativePath(nullptr, nullptr, 0), -2);

    // The text handed in may be the object's own.
    s.setString(u"http://h/p.php?a=1#top");
    s.RemoveUrlQuery(s.getString());
    EXPECT_EQ(U8(std::u16string(s.view())), "http://h/p.php");
    s.setString(u"p.htm#a#b");
    s.RemoveUrlFragment(s.getString());
    EXPECT_EQ(U8(std::u16string(s.view())), "p.htm#a");

    StrStoreW fragment;
    s.setString(u"p.htm#top");
    // removeFragment returns the number of units removed ("#top" is 4) and moves them into the
    // optional target. Without a '#' it returns 0.
    EXPECT_EQ(s.removeFragment(&fragment), 4);
    EXPECT_EQ(U8(std::u16string(s.view())), "p.htm");
    EXPECT_EQ(U8(std::u16string(fragment.view())), "#top");
    EXPECT_EQ(s.removeFragment(), 0);
    s.setString(u"#only");
    EXPECT_EQ(s.removeFragment(), 5);
    EXPECT_TRUE(s.isEmpty());

    s.setString(u"C:\\a\\b.htm");
    // Without an argument the trailing backslash stays. With 1 the cut is made at the last
    // backslash itself, so each call climbs one folder until "C:" has none left.
    EXPECT_TRUE(s.removeFileName());
    EXPECT_EQ(U8(std::u16string(s.view())), "C:\\a\\");
    EXPECT_TRUE(s.removeFileName(1));  // at the trailing backslash, which goes
    EXPECT_EQ(U8(std::u16string(s.view())), "C:\\a");
    EXPECT_TRUE(s.removeFileName(1));
    EXPECT_EQ(U8(std::u16string(s.view())), "C:");
    EXPECT_FALSE(s.removeFileName());
    s.setString(u"/home/u/a\\b.htm");
    // Only "/" separates native paths, so "a\b.htm" is one file name and goes whole.
    EXPECT_TRUE(s.removeNativeFileName(1));
    EXPECT_EQ(U8(std::u16string(s.view())), "/home/u");

    s.setString(u"http://host/folder");
    EXPECT_EQ(s.removeLastPathPart(2), 1);
    EXPECT_EQ(s.removeLastPathPart(2), 0);
    EXPECT_EQ(U8(std::u16string(s.view())), "http://host");

    s.setString(u"file:///home/u/My%20Docs/a.htm");
    EXPECT_EQ(s.FileUrlToNativePath(), 1);
    EXPECT_EQ(U8(std::u16string(s.view())), "/home/u/My Docs/a.htm");
    s.setString(u"file:///C:/a/b.htm");
    EXPECT_EQ(s.FileUrlToPath(), 1);
    EXPECT_EQ(U8(std::u16string(s.view())), "C:\\a\\b.htm");
    s.setString(u"http://h/");
    EXPECT_EQ(s.FileUrlToPath(), 0);
    EXPECT_EQ(U8(std::u16string(s.view())), "http://h/");

    int32_t status = 9;
    s.CollapseDotSegments(u"a/./b/../c", pathresolve::kSlash, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(U8(std::u16string(s.view())), "a/c");
    // Flag 1 with a drive base gives the file scheme, and a bare host gets a trailing "/".
    s.ResolveNetworkPathReference(u"C:\\x.htm", u"//host", 1, &status);
    EXPECT_EQ(U8(std::u16string(s.view())), "file://host/");
    EXPECT_TRUE(s.ExtractFileNamePart(u"C:\\a\\b.htm"));
    EXPECT_EQ(U8(std::u16string(s.view())), "b.htm");
    // A null source returns false and empties the string.
    EXPECT_FALSE(s.ExtractNativeFileNamePart(nullptr));
    EXPECT_TRUE(s.isEmpty());
    s.ExtractUrlFileName(u"http://h/d/page.htm#x", 2);
    EXPECT_EQ(U8(std::u16string(s.view())), "page.htm");

    char16_t buffer[] = u"a\\b\\c";
    // Flag 0 cuts after the last backslash, keeping it, and flag 1 removes it too. Without any
    // backslash, or with a null buffer, the call returns false.
    EXPECT_TRUE(CutAtLastBackslash(buffer, 0));
    EXPECT_EQ(U8(buffer), "a\\b\\");
    EXPECT_TRUE(CutAtLastBackslash(buffer, 1));
    EXPECT_EQ(U8(buffer), "a\\b");
    char16_t plain[] = u"abc";
    EXPECT_FALSE(CutAtLastBackslash(plain, 0));
    EXPECT_FALSE(CutAtLastSlash(nullptr, 0));
    EXPECT_EQ(HasSchemeOrDrive(static_cast<const char16_t *>(nullptr)), 0);
    // An absolute native path starts with "/"; a trailing "/" does not count.
    EXPECT_TRUE(IsAbsoluteNativePath(u"/x"));
    EXPECT_FALSE(IsAbsoluteNativePath(u"x/"));
}
