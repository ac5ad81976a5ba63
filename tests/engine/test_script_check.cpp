// The engine's script check: a '/' is a division or a regular expression by the token before it, so that
// brackets inside a literal never count and brackets outside one always do; template literals and their
// "${}" expressions; and minified scripts that a script engine parses cleanly give no message at all.
#include "SourceChecks.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <string>
#include <vector>

using namespace qengine;

namespace {

std::vector<EngineMessage> check(std::u16string_view text)
{
    const LineIndex index(text);
    std::vector<EngineMessage> out;
    checkScript(text, 0, text.size(), index, out);
    return out;
}

std::string describe(const std::vector<EngineMessage>& messages)
{
    std::string s;
    for (const EngineMessage& m : messages)
        s += std::to_string(m.line) + ":" + std::to_string(m.character) + " " +
             QString::fromStdU16String(m.text).toStdString() + "\n";
    return s;
}

// Lines that are sound script, each with a bracket or slash inside a regular expression that a division
// reading would count, or a division that a literal reading would swallow.
TEST(ScriptCheck, SoundLinesGiveNoMessage)
{
    const std::u16string lines[] = {
        u"function f(){ return /\\)/.test(x) }",
        u"function f(){ return/[(]/.test(x) }",
        u"var t = typeof /x/;",
        u"void /)/.exec(s);",
        u"delete /a/.b;",
        u"function f(){ throw /}/.source }",
        u"switch (x) { case /]/.source: break }",
        u"if (k in /(/) {}",
        u"if (x instanceof /[/]/.constructor) {}",
        u"var r = new /{/.constructor('a');",
        u"function* g(){ yield /)/ }",
        u"async function h(){ await /)/ }",
        u"do /)/.test(s); while (0)",
        u"if (a) {} else /)/.test(s)",
        u"if (a) /)/.test(b)",
        u"while (i--) /)/.exec(s)",
        u"for (;;) /)/.exec(s)",
        u"x = a / b / c;",
        u"x = a[1] / 2 + (b) / 3;",
        u"x = f(a) / g(b) / 2;",
        u"x = 10 / 2 / 5, y = 0x1e / 2, z = 1e+5 / 2;",
        u"x = 'a' / 2 + \"b\" / 3;",
        u"x = i++ / 2; y = j-- / 3;",
        u"x = this.return / 2 + o.typeof / 3 + o?.in / 4;",
        u"x = {a: 1} / 2;",
        u"x = /[/]/.test(s) && /\\//.test(s) && /[\\]/]/.test(s);",
        u"x = s.replace(/[(){}\\[\\]]/g, '');",
        u"x = `a${b}c` / 2;",
        u"x = `${ {a: 1}.a }` + `${`${x}`}`;",
        u"x = `)${'}'}(` + `\\${`;",
        u"x = a ? /)/ : /(/;",
        u"x = [/)/, /(/];",
        u"f(a, /)/);",
        u"x = a => /)/.test(a);",
        u"x = (a) => { return /)/ }",
        u"x = 1\n/2/3;",
        u"<!-- old page marks\nx = /)/;\n--> end",
        u"#!/usr/bin/env node\nx = /)/;",
        u"/* ( */ // )\nx = '(' + \")\";",
        u"x = \"a\\\n)\";",
        u"label: { break label }",
        u"x = a.b / c.d / e;",
        u"x = /=/.test(s) ? a /= 2 : b;",
    };
    for (const std::u16string& line : lines) {
        SCOPED_TRACE(QString::fromStdU16String(line).toStdString());
        const auto out = check(line);
        EXPECT_TRUE(out.empty()) << describe(out);
    }
}

// Faults are still found, and said where they are.
TEST(ScriptCheck, FaultsAreReportedWhereTheyAre)
{
    struct Case {
        std::u16string text;
        std::u16string message;
        int32_t line, character;
    } cases[] = {
        {u"function f(){ return (x }", u"\"}\" closes \"(\"; expected \")\"", 1, 25},
        {u"x = a / b);", u"unexpected \")\" with nothing open to close", 1, 10},
        {u"if (a) { x = /)/", u"\"{\" is never closed", 1, 8},
        {u"x = /abc\ny = 1;", u"regular expression is not closed on its line", 1, 5},
        {u"x = 'abc\n;", u"string is not closed: ' has no matching '", 1, 5},
        {u"x = `a${b`;", u"string is not closed: ` has no matching `", 1, 5},
        {u"x = `abc", u"string is not closed: ` has no matching `", 1, 5},
        {u"x = `a${ (b }`;", u"\"}\" closes \"(\"; expected \")\"", 1, 13},
        {u"/* open", u"comment is not closed: \"/*\" has no matching \"*/\"", 1, 1},
        {u"x = f(a) / (b;\n", u"\"(\" is never closed", 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString());
        const auto out = check(c.text);
        ASSERT_FALSE(out.empty());
        bool found = false;
        for (const EngineMessage& m : out)
            found = found || (m.text == c.message && m.line == c.line && m.character == c.character &&
                              m.flags == kMessageFromScript && m.type == 1);
        EXPECT_TRUE(found) << describe(out);
    }
}

std::u16string readFixture(const char* name)
{
    QFile f(QStringLiteral(SCRIPT_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll()).toStdU16String();
}

// Minified scripts of the kinds real pages load: sound for a script engine, sound for the check. The
// fixtures are checked by node when it is there, so a fixture that is not sound script fails here rather
// than proving nothing.
TEST(ScriptCheck, MinifiedScriptsThatParseGiveNoMessage)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    for (const char* name : {"shim.min.js", "util.min.js", "module.min.mjs"}) {
        SCOPED_TRACE(name);
        if (!node.isEmpty()) {
            QProcess p;
            p.start(node, {QStringLiteral("--check"), QStringLiteral(SCRIPT_FIXTURES "/") + QLatin1String(name)});
            ASSERT_TRUE(p.waitForFinished(120000));
            ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        const std::u16string text = readFixture(name);
        ASSERT_GT(text.size(), 500u);
        const auto out = check(text);
        EXPECT_TRUE(out.empty()) << describe(out);
    }
}

// The same minified script with one bracket taken out is reported: the clean result above is not a check
// that lets everything through.
TEST(ScriptCheck, MinifiedScriptWithABracketMissingIsReported)
{
    std::u16string text = readFixture("shim.min.js");
    const size_t at = text.find(u"reduce:function(e){");
    ASSERT_NE(at, std::u16string::npos);
    text.erase(at + std::u16string(u"reduce:function(e)").size(), 1);  // the body's "{"
    const auto out = check(text);
    EXPECT_FALSE(out.empty());
}

}  // namespace
