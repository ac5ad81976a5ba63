// StrStoreExW and SpecificLocationW: the integer-list text both ways, the line and delimiter readers
// (with a quoted run across lines), deep copies and the location copying rules.
#include "StrStoreExW.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {
// Copies the store's count elements into a vector so whole lists compare in one EXPECT_EQ.
std::vector<int32_t> values(const IntStoreW& a) {
    return std::vector<int32_t>(a.items.get(), a.items.get() + a.count);
}
} // namespace

TEST(StrStoreExW, ReadIntegerList) {
    struct Row {
        std::u16string text;
        int32_t result;
        std::vector<int32_t> values;
    };
    // Format: 1, the count, then each value, every field ending in a comma. A leading 2, a missing
    // final comma, a count that differs from the values, a negative count or a non-number gives -1
    // and an empty target. Empty fields read as 0; spaces and a plus sign are allowed.
    const Row rows[] = {
        {u"1,3,10,-20,30,", 3, {10, -20, 30}},
        {u"1,3,10,-20,30", -1, {}},
        {u"2,1,5,", -1, {}},
        {u"1,2,5,", -1, {}},
        {u"1,1,5,7,", -1, {}},
        {u"1,0,", 0, {}},
        {u"1,2, 5,,", 2, {5, 0}},
        {u"1,-1,", -1, {}},
        {u"1,2000000000,1,", -1, {}},          // a huge stored count with too few values
        {u"1,1,99999999999,", 1, {INT32_MAX}}, // clamped as the 32-bit reader does
        {u"1,1,+7,", 1, {7}},
        {u"1,1,x,", -1, {}},
        {u"", -1, {}},
        {u" 1, 1, -4,", 1, {-4}},
    };
    for (const Row& r : rows) {
        StrStoreExW s;
        s.setString(r.text.c_str());
        IntStoreW target(2, 9); // emptied first
        EXPECT_EQ(s.readIntegerList(target), r.result) << std::string(r.text.begin(), r.text.end());
        EXPECT_EQ(values(target), r.values) << std::string(r.text.begin(), r.text.end());
    }
}

TEST(StrStoreExW, WriteIntegerListRoundTrips) {
    // writeIntegerList replaces the whole text in the same format and moves readpos back to 0;
    // INT32_MIN and INT32_MAX read back unchanged.
    StrStoreExW s;
    s.setString(u"old");
    s.readpos = 2;
    EXPECT_TRUE(s.writeIntegerList(IntStoreW()));
    EXPECT_EQ(std::u16string(s.view()), u"1,0,");
    EXPECT_EQ(s.readpos, 0);
    EXPECT_TRUE(s.writeIntegerList(IntStoreW(1, -7)));
    EXPECT_EQ(std::u16string(s.view()), u"1,1,-7,");
    IntStoreW many;
    for (int32_t v : {0, INT32_MIN, INT32_MAX, 42, -1})
        many.append(v);
    s.writeIntegerList(many);
    IntStoreW back;
    EXPECT_EQ(s.readIntegerList(back), 5);
    EXPECT_EQ(values(back), values(many));
}

TEST(StrStoreExW, ReadLineOverMixedBreaks) {
    StrStoreExW s;
    // \r\n, a lone \r and a lone \n each end one line, so \n\n\r\n yields two empty lines, and the
    // unterminated end still counts. When the text is used up, readLine returns false and empties
    // the line.
    s.setString(u"a\r\nb\rc\n\n\r\nend");
    StrStoreW line;
    std::vector<std::u16string> lines;
    while (s.readLine(line))
        lines.emplace_back(line.view());
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"b", u"c", u"", u"", u"end"}));
    EXPECT_FALSE(s.readLine(line));
    EXPECT_EQ(line.getStringLength(), 0);
    StrStoreExW empty;
    EXPECT_FALSE(empty.readLine(line));
}

TEST(StrStoreExW, FindDelimiterSkipsQuotedRunsAcrossLines) {
    StrStoreExW s;
    // Each call continues after the last match. Quoted runs in double or single quotes hide their
    // >, so the first match is 23 and the next 28.
    s.setString(u"<a href=\"x>y\" title='>'>rest>");
    int32_t state = 0;
    EXPECT_EQ(s.findDelimiter(u'>', state), 23);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(s.findDelimiter(u'>', state), 28);
    EXPECT_EQ(s.findDelimiter(u'>', state), -1);

    StrStoreExW line1, line2;
    line1.setString(u"<img alt=\"two > ");
    line2.setString(u"lines\" src=x.png>");
    // state carries an open quote from one call to the next, so a quoted value may span two lines.
    state = 0;
    EXPECT_EQ(line1.findDelimiter(u'>', state), -1);
    EXPECT_EQ(state, StrStoreExW::InDoubleQuotes);
    EXPECT_EQ(line2.findDelimiter(u'>', state), 16);
    EXPECT_EQ(state, 0);

    StrStoreExW open;
    open.setString(u"still inside");
    state = StrStoreExW::InSingleQuotes;
    EXPECT_EQ(open.findDelimiter(u'>', state), -1);
    EXPECT_EQ(state, StrStoreExW::InSingleQuotes);
}

TEST(StrStoreExW, ListsAndDeepCopies) {
    StrStoreExW a;
    a.setString(u"text");
    EXPECT_EQ(a.getListString(0), nullptr);
    // List strings live in numbered slots; unset or out-of-range slots read as null.
    EXPECT_TRUE(a.setListString(3, u"three"));
    EXPECT_TRUE(a.setListString(0, u"zero"));
    EXPECT_TRUE(a.setListString(0, u"nil")); // replaces (and frees) the old string
    EXPECT_EQ(std::u16string(a.getListString(0)), u"nil");
    EXPECT_EQ(a.getListString(1), nullptr);
    EXPECT_EQ(a.getListString(99), nullptr);
    a.createIntList()->append(5);
    a.createLocArray()->addItem(new SpecificLocationW());
    a.intval1 = 1;
    a.intval2 = 2;
    a.intval3 = 3;
    a.readpos = 2;

    // A copy takes the text, intval2, intval3 and readpos but not intval1, and gets its own list
    // strings, integer list and location items.
    StrStoreExW b(a);
    EXPECT_EQ(std::u16string(b.view()), u"text");
    EXPECT_EQ(b.intval1, 0); // not carried by a copy
    EXPECT_EQ(b.intval2, 2);
    EXPECT_EQ(b.intval3, 3);
    EXPECT_EQ(b.readpos, 2);
    EXPECT_EQ(std::u16string(b.getListString(3)), u"three"); // slot numbers are kept
    EXPECT_EQ(b.getListString(1), nullptr);
    ASSERT_TRUE(b.intlist);
    EXPECT_EQ((*b.intlist)[0], 5);
    ASSERT_TRUE(b.locarray);
    EXPECT_NE(b.locarray->getItem(0), a.locarray->getItem(0));
    b.setListString(3, u"changed");
    (*b.intlist)[0] = 6;
    EXPECT_EQ(std::u16string(a.getListString(3)), u"three");
    EXPECT_EQ((*a.intlist)[0], 5);

    // clear(true) frees the location array and list strings but only empties the integer list.
    a.clear(true);
    EXPECT_EQ(a.getStringLength(), 0);
    EXPECT_EQ(a.locarray, nullptr);
    EXPECT_EQ(a.intlist->count, 0u);
    EXPECT_EQ(a.getListString(3), nullptr);
    EXPECT_EQ(a.readpos, 0);

    StrStoreExW none;
    b = none;
    EXPECT_EQ(b.intlist, nullptr);
    EXPECT_EQ(b.locarray, nullptr);
    b = b;
    PointerArrayManagerW owned(DeleteStrStoreExItem);
    // The array owns this copy and deletes it through DeleteStrStoreExItem when the array is
    // destroyed.
    owned.addItem(new StrStoreExW(a));
}

TEST(SpecificLocationW, ConstructionResetAndCopies) {
    // A new location has position and line -1 and option 255. reset(7) sets line and aux1 to 1,
    // option to 7 and empties text without freeing it; reset(0) keeps option.
    SpecificLocationW l;
    EXPECT_EQ(l.position, -1);
    EXPECT_EQ(l.line, -1);
    EXPECT_EQ(l.option, 255);
    l.text = std::make_unique<StrStoreW>(u"x");
    l.reset(7);
    EXPECT_EQ(l.line, 1);
    EXPECT_EQ(l.aux1, 1);
    EXPECT_EQ(l.option, 7);
    EXPECT_EQ(l.text->getStringLength(), 0);
    l.reset(0);
    EXPECT_EQ(l.option, 7);
    l.text->setString(u"kept");
    l.position = 4;
    l.aux2 = 9;

    // The copy constructor and assignment keep the target's own option, 255 here, while position,
    // aux2 and text are copied, text into a new StrStoreW.
    SpecificLocationW copy(l);
    EXPECT_EQ(copy.option, 255);
    EXPECT_EQ(copy.position, 4);
    EXPECT_EQ(copy.aux2, 9);
    ASSERT_TRUE(copy.text);
    EXPECT_NE(copy.text.get(), l.text.get());
    EXPECT_EQ(std::u16string(copy.text->view()), u"kept");

    SpecificLocationW assigned;
    assigned.option = 255;
    SpecificLocationW seven;
    seven.option = 7;
    assigned = seven;
    EXPECT_EQ(assigned.option, 255);

    SpecificLocationW i;
    i.position = 3;
    i.init();
    EXPECT_EQ(i.line, 1);
    EXPECT_EQ(i.column, -1);
    EXPECT_EQ(i.position, -1);
    EXPECT_EQ(i.aux1, 1);
}

TEST(SpecificLocationW, SetColumn) {
    struct Row {
        int32_t position, column, set, newPosition, newColumn;
    };
    // With both known, position becomes position plus old column minus new column: 20, 3 to 5
    // gives 18; 10, 8 to 2 gives 16. Below 0 becomes -1 (2 + 1 - 9). An unknown position or column
    // leaves position alone, and column 0 is stored as -1.
    const Row rows[] = {
        {20, 3, 5, 18, 5},  {20, 3, 0, 20, -1}, {-1, 3, 5, -1, 5},
        {20, -1, 5, 20, 5}, {2, 1, 9, -1, 9},   {10, 8, 2, 16, 2},
    };
    for (const Row& r : rows) {
        SpecificLocationW l;
        l.position = r.position;
        l.column = r.column;
        l.setColumn(r.set);
        EXPECT_EQ(l.position, r.newPosition) << r.position << "," << r.column << "," << r.set;
        EXPECT_EQ(l.column, r.newColumn);
    }
}
