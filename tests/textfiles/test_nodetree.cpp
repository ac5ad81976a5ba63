// The node tree reader on small texts: each row is a text, the reader's flags, its result, the error
// identifiers it records and a compact dump of the tree it built.
#include "FileStoreW.h"
#include "KvexNodeClassW.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

std::string U8(const char16_t *text)
{
    // Same conversion as in the FileStoreW tests: null becomes "(null)".
    return text ? QString::fromUtf16(text).toStdString() : std::string("(null)");
}

// E(name a="v" b){children}  T"one-line text"  L["line","line"]  with C or D prefixed for comments and
// CDATA; X for a dropped node.
std::string Dump(const KvexNodeClassW &node)
{
    std::string out;
    if (node.flags & KvexNodeClassW::kComment)
        out += "C";
    if (node.flags & KvexNodeClassW::kCdata)
        out += "D";
    switch (node.kind) {
    case KvexNodeClassW::kText:
        out += "T\"" + U8(node.textcontent ? node.textcontent->getString() : u"") + "\"";
        break;
    case KvexNodeClassW::kLinesText: {
        out += "L[";
        for (int32_t i = 0; node.fscontent && i < node.fscontent->lineCount(); ++i)
            out += (i ? ",\"" : "\"") + U8(node.fscontent->getLine(i)) + "\"";
        out += "]";
        break;
    }
    case KvexNodeClassW::kElement: {
        out += "E(" + U8(node.elementName());
        // Entry 0 of nodeattributes is the element name, so attributes are printed from entry 1. A
        // value is printed only when the first list string exists and the first integer-list entry
        // is 0.
        for (uint32_t i = 1; i < node.nodeattributes->count; ++i) {
            const auto *a = static_cast<const StrStoreExW *>(node.nodeattributes->items[i]);
            out += " " + U8(a->getString());
            if (const char16_t *v = a->getListString(0); v && (*a->intlist)[0] == 0)
                out += "=\"" + U8(v) + "\"";
        }
        out += ")";
        if (node.childCount() > 0) {
            out += "{";
            for (int32_t i = 0; i < node.childCount(); ++i)
                out += (i ? "," : "") + Dump(*node.childAt(i));
            out += "}";
        }
        break;
    }
    case KvexNodeClassW::kDropped:
        out += "X";
        break;
    default:
        out += "?";
    }
    return out;
}

// Dumps the root's children without the root itself, for loads that read the children straight
// into it.
std::string DumpChildren(const KvexNodeClassW &root)
{
    std::string out;
    for (int32_t i = 0; i < root.childCount(); ++i)
        out += (i ? "," : "") + Dump(*root.childAt(i));
    return out;
}

// Every error identifier held by the node or any node below it, in tree order.
void CollectErrors(const KvexNodeClassW &node, std::vector<int32_t> &codes)
{
    if (node.errors.hasError)
        codes.push_back(node.errors.code);
    for (int32_t i = 0; i < node.childCount(); ++i)
        CollectErrors(*node.childAt(i), codes);
}

struct Loaded {
    int32_t result;
    std::string tree;
    std::vector<int32_t> errors;
    std::string message;
};

// Adds the text to a FileStoreW in one piece, then builds the tree from it. When the flags contain
// kLoadAsChildren, only the root's children are dumped. Flags 3 do so, and flags 1 dump the root
// itself. The root's error string is kept so a failing row can print it.
Loaded Load(const char16_t *text, int flags)
{
    FileStoreW store;
    store.addText(text, 0);
    KvexNodeClassW root;
    Loaded out;
    out.result = LoadNodeTree(&root, &store, flags);
    out.tree = (flags & kLoadAsChildren) ? DumpChildren(root) : Dump(root);
    CollectErrors(root, out.errors);
    StrStoreW message;
    root.errors.getErrorString(message);
    out.message = U8(message.getString());
    return out;
}

}  // namespace

TEST(NodeTree, ReaderTable)
{
    struct Case {
        const char16_t *text;
        int flags;
        int32_t result;
        std::string tree;
        std::vector<int32_t> errors;
    } cases[] = {
        // Well-formed input, read as the inserter files are (flags 1 and 2): a complete text gives 2.
        {u"<?xml version=\"1.0\"?>\n  \n", 3, 2, "", {}},
        {u"  <?xml version=\"1.0\"?><a/>", 3, 2, "E(a)", {}},
        {u"<a/>", 1, 0, "E(a)", {}},
        {u"<a x='1' y=\"two\" z=w-1/>", 3, 2, "E(a x=\"1\" y=\"two\" z=\"w-1\")", {}},
        {u"<a x=\"one\n  two\"/>", 3, 2, "E(a x=\"one   two\")", {}},
        {u"<a x=\"b&amp;c&#65;&#x42;\"/>", 3, 2, "E(a x=\"b&cAB\")", {}},
        {u"<a><b>x &amp; y</b><c/></a>", 3, 2, "E(a){E(b){T\"x & y\"},E(c)}", {}},
        {u"<a>\n  <b/>\n</a>", 3, 2, "E(a){L[\"\",\"  \"],E(b),L[\"\"]}", {}},
        {u"<a>\n  <b/>\n</a>", 7, 2, "E(a){E(b)}", {}},
        {u"<a> <b/> </a>", 7, 2, "E(a){E(b)}", {}},
        {u"<a>x\ny&lt;</a>", 3, 2, "E(a){L[\"x\",\"y<\"]}", {}},
        {u"<a></a >", 3, 2, "E(a)", {}},
        {u"<a></ a>", 3, 2, "E(a)", {}},
        // Comments and CDATA keep their whole text.
        {u"<!--hi-->", 1, 0, "CT\"hi\"", {}},
        {u"<!---->", 1, 0, "CT\"\"", {}},
        {u"<!-- a\nb -->", 1, 0, "CL[\" a\",\"b \"]", {}},
        {u"<![CDATA[<x>]]><a/>", 3, 2, "DT\"<x>\",E(a)", {}},
        {u"<![CDATA[1\n2]]>", 1, 0, "DL[\"1\",\"2\"]", {}},
        // "/" not followed by ">": the element still counts as complete.
        {u"<a / x>", 3, 2, "E(a),L[\">\"]", {2004120703}},
        // Errors.
        {u"<a></A>", 3, -3, "", {2004120702}},
        {u"<a>", 3, -6, "", {2004120702}},
        {u"<a><b>", 3, -2, "", {2004120702}},
        {u"<a x y=\"1\">", 3, -7, "", {2004120702}},
        {u"<a x", 3, -7, "", {2004120702}},
        {u"<!-- no end", 3, -8, "", {2004120702}},
        {u"<![CDATA[ no end", 3, -9, "", {2004120702}},
        {u"</x>", 3, 1, "", {2004120702}},
        {u"<a/></x>", 3, 1, "E(a)", {2004120702}},
        {u"<?xml version=\"1.0\"\n<a/>", 3, -4, "", {2004120702}},
        {u"<?xml version=\"1.0\"\n<a/>", 1, -4, "?", {}},
        {u"", 1, 2, "?", {}},
    };
    // A one-line text gives a T node, and text crossing a line break gives an L node with one
    // entry per line. For example, "<a>\n  <b/>\n</a>" gives L["","  "] before b. Rows with flags
    // 7 drop those white-space-only pieces. An empty text with flags 1 returns 2 and leaves the
    // root's kind unset, which dumps as "?".
    for (const Case &c : cases) {
        const Loaded got = Load(c.text, c.flags);
        EXPECT_EQ(got.result, c.result) << U8(c.text);
        EXPECT_EQ(got.tree, c.tree) << U8(c.text);
        EXPECT_EQ(got.errors, c.errors) << U8(c.text) << " " << got.message;
    }
}

TEST(NodeTree, ErrorMessagesNameTheLine)
{
    struct Case {
        const char16_t *text;
        std::vector<std::string> parts;
    } cases[] = {
        {u"<x>\n<a>\n</A>",
         {"2004120702: LoadNodeTreeAsChildren(): error loading child", "2002071602",
          "found misplaced end tag for \"A\" near/on line 3 - end tag for \"a\" should come first"}},
        {u"<a>", {"ran into end of file before closing tag for \"a\"."}},
        {u"<menu>\n<item caption>", {"missing '=' for attribute \"caption\" for tag \"item\" near/on line 2",
                                     "failed for a child node"}},
        {u"<!-- x\n", {"missing '-->' after '<!--'"}},
    };
    for (const Case &c : cases) {
        // Each part must be a substring of the root's message. In the first row, the outer "error
        // loading child" message also carries the inner identifier and the misplaced end tag's
        // text.
        const Loaded got = Load(c.text, 3);
        for (const std::string &part : c.parts)
            EXPECT_NE(got.message.find(part), std::string::npos) << got.message;
    }
    // "/" without ">" names its line in the element that holds it.
    FileStoreW store;
    store.addText(u"\n\n<a / b>", 0);
    KvexNodeClassW root;
    EXPECT_EQ(LoadNodeTree(&root, &store, 3), 2);
    StrStoreW message;
    root.childAt(0)->errors.getErrorString(message);
    EXPECT_EQ(U8(message.getString()), "2004120703: LoadNodeTree(): missing '>' after '/' near/on line 3");
}

TEST(NodeTree, NestingIsBoundedNotFatal)
{
    auto nested = [](int depth, bool closed) {
        std::u16string text;
        for (int i = 0; i < depth; ++i)
            text += u"<a>";
        if (closed)
            for (int i = 0; i < depth; ++i)
                text += u"</a>";
        return text;
    };
    // As deep as allowed: read whole.
    EXPECT_EQ(Load(nested(kMaxNodeDepth, true).c_str(), 3).result, 2);
    // One deeper, and far deeper: refused with a message, no stack overflow.
    for (int depth : {kMaxNodeDepth + 1, 100000}) {
        // These texts are also unclosed, yet the depth refusal comes first: the result is
        // kLoadNestedTooDeep, not a missing-end-tag code.
        const Loaded got = Load(nested(depth, false).c_str(), 3);
        EXPECT_EQ(got.result, kLoadNestedTooDeep);
        EXPECT_NE(got.message.find("nested deeper than 1000 levels in \"a\" near/on line 1"), std::string::npos);
    }
}

TEST(NodeTree, FromFile)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path.toStdU16String();
    };
    // A file without a signature whose declaration names UTF-8; children are read without restarting at
    // the first line (which would never end).
    const std::u16string menu =
        write("menu.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<menu caption=\"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\">"
                          "\n <item key=\"120\" bad=\"12a\"><sub/></item>\n</menu>\n");
    KvexNodeClassW root;
    EXPECT_EQ(LoadNodeTreeFromFile(&root, menu.c_str(), kLoadAsChildren | kLoadDropText), 2);
    KvexNodeClassW *top = root.FindChild(u"menu");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(U8(top->GetAttributeValue(u"caption")), "Zażółć");
    KvexNodeClassW *item = top->FindChild(u"item");
    ASSERT_NE(item, nullptr);
    // Each child's parent points at the element it was read into.
    EXPECT_EQ(item->parent, top);
    EXPECT_NE(item->FindChild(u"sub"), nullptr);
    // kDigitsOnly returns the value only when every character is a digit. "120" passes, and "12a"
    // gives null with the flag but is returned as is without it.
    EXPECT_EQ(U8(item->GetAttributeValue(u"key", KvexNodeClassW::kDigitsOnly)), "120");
    EXPECT_EQ(item->GetAttributeValue(u"bad", KvexNodeClassW::kDigitsOnly), nullptr);
    EXPECT_EQ(U8(item->GetAttributeValue(u"bad")), "12a");

    // A file that cannot be read: -100, and the loader's reason is kept with the node.
    const std::u16string missing = dir.filePath(QStringLiteral("none.xml")).toStdU16String();
    KvexNodeClassW none;
    // A file that cannot be loaded becomes kLoadFileFailed, and the file loader's own code is
    // copied into the node's errors.
    EXPECT_EQ(LoadNodeTreeFromFile(&none, missing.c_str(), 3), kLoadFileFailed);
    EXPECT_EQ(none.errors.code, FileStoreW::kErrCannotOpen);
}

TEST(NodeTree, BuildingAndFinding)
{
    KvexNodeClassW root;
    KvexNodeClassW *menu = root.AddChild(u"menu");
    ASSERT_NE(menu, nullptr);
    // kReuseChild returns an existing child with that name. Without it, a second child of the same
    // name is added, which makes two.
    EXPECT_EQ(root.AddChild(u"menu", KvexNodeClassW::kReuseChild), menu);
    EXPECT_NE(root.AddChild(u"menu"), menu);
    EXPECT_EQ(root.childCount(), 2);
    EXPECT_EQ(menu->parent, &root);
    EXPECT_EQ(menu->kind, KvexNodeClassW::kElement);

    menu->AddAttribute(u"Caption", u"File");
    menu->AddIntegerAttribute(u"count", -12);
    menu->AddAttribute(u"checked", nullptr, KvexNodeClassW::kNoValue);
    // Integer attributes are stored as text. The minus sign makes "-12" fail kDigitsOnly.
    EXPECT_EQ(U8(menu->GetAttributeValue(u"count")), "-12");
    EXPECT_EQ(menu->GetAttributeValue(u"count", KvexNodeClassW::kDigitsOnly), nullptr);
    // Attribute names match case-sensitively unless kNoCase is given.
    EXPECT_EQ(menu->GetAttributeValue(u"caption"), nullptr);
    EXPECT_EQ(U8(menu->GetAttributeValue(u"caption", KvexNodeClassW::kNoCase)), "File");
    EXPECT_NE(menu->FindAttribute(u"checked"), nullptr);
    EXPECT_EQ(menu->GetAttributeValue(u"checked"), nullptr);  // present without a value
    EXPECT_NE(menu->FindAttribute(u"menu"), nullptr);         // entry 0 is the element's name ...
    EXPECT_EQ(menu->FindAttribute(u"menu", KvexNodeClassW::kSkipName), nullptr);  // ... unless skipped
    EXPECT_EQ(menu->FindAttribute(u""), nullptr);
    EXPECT_EQ(menu->FindAttribute(nullptr), nullptr);
    EXPECT_EQ(root.FindChild(u"MENU"), nullptr);

    // kResetAll clears kind and name, and kResetKeepParent keeps the parent link. A search for
    // "menu" no longer returns the reset node.
    menu->Reset(KvexNodeClassW::kResetAll | KvexNodeClassW::kResetKeepParent);
    EXPECT_EQ(menu->kind, KvexNodeClassW::kNone);
    EXPECT_EQ(menu->name, nullptr);
    EXPECT_EQ(menu->parent, &root);
    EXPECT_EQ(root.FindChild(u"menu") == menu, false);
}
