// The ini class and the configuration: the file semantics as a table, a Windows-made file, every key
// written and read back, the folder and file-name rules, and the keys with rules of their own.
#include "doc_commands.h"
#include "docs.h"
#include "ext_programs.h"
#include "code_pages.h"
#include "ini_file.h"
#include "ini_man.h"
#include "main_form.h"
#include "FileUpdateLock.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"
#include "msg_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace mirex;

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << "\"" << s.toStdString() << "\""; }

namespace {

QByteArray fixture(const char* name) {
    QFile f(qEnvironmentVariable("QUORIN_FIXTURES") + QStringLiteral("/companion/") + QString::fromLatin1(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

IniFile iniOf(const QByteArray& text) {
    IniFile ini;
    ini.loadFromBytes(text);
    return ini;
}

} // namespace

TEST(IniFile, ReadingSemantics) {
    const IniFile ini = iniOf("top=no section\n"
                              "; comment=not a key\n"
                              "[Main]\n"
                              "Key=first\n"
                              "KEY=second\n"
                              "  Spaced  =  padded value  \n"
                              "Empty=\n"
                              "Quoted=\"in quotes\"\n"
                              "Single='x'\n"
                              "Half=\"open\n"
                              "NoEquals\n"
                              "Hex=0x1F\n"
                              "Dollar=$1F\n"
                              "Neg=-16777201\n"
                              "Colour=$FF000000\n"
                              "Junk=12abc\n"
                              "Big=99999999999\n"
                              "Word=true\n"
                              "[main]\n"
                              "Key=third\n"
                              "Later=from the repeated section\n");
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case strings[] = {
        {"key", "first"}, {"spaced", "padded value"}, {"Empty", ""}, {"Quoted", "in quotes"}, {"Single", "x"},
        {"Half", "\"open"}, {"NoEquals", "default"}, {"Missing", "default"}, {"Later", "from the repeated section"},
    };
    for (const Case& c : strings)
        EXPECT_EQ(ini.ReadString("MAIN", c.key, "default"), QString::fromUtf8(c.expected)) << c.key;
    EXPECT_EQ(ini.ReadString("", "top", "default"), "default"); // keys before any section belong to none
    EXPECT_FALSE(ini.ValueExists("Main", "comment"));

    const std::pair<const char*, int> integers[] = {
        {"Hex", 31}, {"Dollar", 31}, {"Neg", -16777201}, {"Colour", int(0xFF000000)}, {"Junk", 7},
        {"Big", 7}, {"Word", 7}, {"Empty", 7}, {"Missing", 7},
    };
    for (const auto& [key, expected] : integers)
        EXPECT_EQ(ini.ReadInteger("Main", key, 7), expected) << key;
    EXPECT_TRUE(ini.ReadBool("Main", "Hex", false));
    EXPECT_TRUE(ini.ReadBool("Main", "Word", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("Main", "Word", false));
    EXPECT_EQ(ini.ReadSection("main"), QStringList({"Key", "Spaced", "Empty", "Quoted", "Single", "Half", "Hex",
                                                    "Dollar", "Neg", "Colour", "Junk", "Big", "Word", "Later"}));
}

TEST(IniFile, WritingKeepsEverythingElse) {
    IniFile ini = iniOf("; head comment\r\n[A]\r\nOne=1\r\n\r\n; about B\r\n[B]\r\nkeep=me\r\n");
    ini.WriteString("a", "ONE", "uno");        // in place, the key keeps its spelling
    ini.WriteString("A", "Two", "2");          // after the section's last key
    ini.WriteInteger("C", "Three", -3);        // a new section at the end
    ini.WriteBool("B", "Flag", true);
    ini.WriteString("B", "Multi", "line\nbreak"); // cannot start a line of its own
    EXPECT_EQ(ini.toBytes(), QByteArray("; head comment\r\n[A]\r\nOne=uno\r\nTwo=2\r\n\r\n; about B\r\n[B]\r\nkeep=me\r\n"
                                        "Flag=1\r\nMulti=line break\r\n[C]\r\nThree=-3\r\n"));
    ini.DeleteKey("A", "two");
    ini.EraseSection("c");
    EXPECT_FALSE(ini.SectionExists("C"));
    EXPECT_FALSE(ini.ValueExists("A", "Two"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
}

// A file written by hand on Windows: Windows-1250, CR LF, a repeated section, quotes, odd spacing.
TEST(IniFile, WindowsMadeFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/m.ini";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fixture("windows-made.ini"));
    f.close();

    IniFile ini(path);
    EXPECT_TRUE(ini.wasWindows1250());
    EXPECT_EQ(ini.ReadString("Main", "SrcCharacters", ""), QStringLiteral("ąćęłńóśźż"));
    EXPECT_EQ(ini.ReadInteger("Main", "TabWidth", 0), 4);
    EXPECT_EQ(ini.ReadInteger("Main", "Width", 0), 1000);
    EXPECT_EQ(ini.ReadInteger("Main", "InterfaceColor", 0), 0x00FF8000);
    EXPECT_EQ(ini.ReadString("Main", "DefaultLanguage", "HTML"), "");
    EXPECT_EQ(ini.ReadString("PATHS", "workpath", ""), QStringLiteral("C:\\Moje dokumenty\\strony\\"));

    // Saved in Windows-1250, as it was read, with its own line breaks; comments, order and unknown keys
    // stay.
    ini.WriteString("Main", "TabWidth", "2");
    ASSERT_TRUE(ini.UpdateFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    EXPECT_TRUE(saved.startsWith(encodeWin1250(
        u"; konfiguracja zapisana w Windows\r\n[Main]\r\nSrcCharacters=ąćęłńóśźż\r\n TabWidth =2\r\n")));
    EXPECT_TRUE(saved.contains("Unknown=zostaje\r\n"));
    EXPECT_TRUE(saved.endsWith("[Main]\r\nWidth=1000\r\nTabWidth=7\r\n"));
    EXPECT_TRUE(IniFile(path).wasWindows1250());
    EXPECT_EQ(IniFile(path).ReadString("Main", "SrcCharacters", ""), QStringLiteral("ąćęłńóśźż"));
}

// A UTF-8 file with one byte that is no UTF-8 is read as Windows-1250; a save of another key leaves the
// bytes of every other value as they were (it once wrote them as UTF-8 of their Windows-1250 reading, and
// "zażółć" came back as "zaĹĽĂłĹ‚Ä‡").
TEST(IniFile, FileReadThroughTheFallbackKeepsItsBytes) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/f.ini";
    const QByteArray bytes = QByteArray("[Main]\nNote=za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\nBad=\xFF\nTabWidth=2\n");
    ASSERT_TRUE(platform::WriteFileSafely(path, bytes));
    IniFile ini(path);
    EXPECT_TRUE(ini.wasWindows1250());
    ini.WriteInteger("Main", "TabWidth", 4);
    ASSERT_TRUE(ini.UpdateFile());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Main]\nNote=za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\nBad=\xFF\nTabWidth=4\n"));
}

// Every plain key is read from the file, and exactly the keys meant to be written come back.
TEST(Configuration, EveryKeyWrittenAndReadBack) {
    TSettings written;
    int n = 0;
    for (const TConfigKey& k : ConfigKeys()) {
        ++n;
        std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(written.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    written.*member = !(TSettings{}.*member);
                else if constexpr (std::is_same_v<T, int>)
                    written.*member = 1000 + n;
                else
                    written.*member = QStringLiteral("v%1 ż").arg(n);
            },
            k.Field);
    }
    written.DontSaveShell = false;
    written.AsExplorer = false; // so SitePath is written
    written.DefaultCodePage = 2;
    written.ShowOnlyLabels = false; // on, it would turn ShowLabels on too
    written.LeaveAttributes = "a=b=";
    written.RecentFiles[0] = "/x/recent.html";

    IniFile ini;
    WriteSettings(ini, written);
    const QString text = QString::fromUtf8(ini.toBytes());
    EXPECT_TRUE(text.contains("LeaveAttributes=a,b,\n"));
    EXPECT_TRUE(text.contains("Version=" + TfrmMain::GetProgramVersion() + "\n"));
    EXPECT_TRUE(text.contains("[History]\nFileHistory1=/x/recent.html\nFileHistory2=\n"));

    for (const TConfigKey& k : ConfigKeys()) {
        const bool present = ini.ValueExists(k.Section, k.Key);
        const bool expected = k.Written != TWritten::No || QByteArray(k.Key) == "Version";
        EXPECT_EQ(present, expected) << k.Section << "/" << k.Key;
    }

    TSettings read;
    ReadSettings(ini, read);
    for (const TConfigKey& k : ConfigKeys()) {
        if (k.Written == TWritten::No || QByteArray(k.Key) == "WorkPath")
            continue;
        std::visit([&](auto member) { EXPECT_EQ(read.*member, written.*member) << k.Section << "/" << k.Key; }, k.Field);
    }
    // The working folder is read only at a run's first read.
    TSettings again;
    again.WorkPath = "/kept/";
    ReadSettings(ini, again);
    EXPECT_EQ(again.WorkPath, "/kept/");
    TSettings first;
    ReadSettings(ini, first);
    EXPECT_EQ(first.WorkPath, written.WorkPath);
}

TEST(Configuration, DefaultsAndTheirHeldForms) {
    TSettings s;
    ReadSettings(IniFile(), s);
    EXPECT_EQ(s.LeaveAttributes, "href=src=target=name=colspan=rowspan=id=");
    EXPECT_EQ(s.DefaultCodePage, 1);
    EXPECT_EQ(s.Width, 740);
    EXPECT_EQ(s.TidyParams, "-asxhtml -raw -e");
    EXPECT_EQ(s.InsertDateTimeFormat, "ddd, dd mmm yyyy tt +0100");
    EXPECT_EQ(s.SrcCharacters.size(), s.DstCharacters.size());
    EXPECT_EQ(s.Version, TfrmMain::GetProgramVersion());
    EXPECT_EQ(s.Browsers[0].Params, "$FILENAME$");

    // The [Shell] placement keys are not written with DontSaveShell; SitePath not when rooted at drives.
    IniFile ini;
    s.DontSaveShell = true;
    WriteSettings(ini, s);
    EXPECT_FALSE(ini.ValueExists("Shell", "ShellWidth"));
    EXPECT_TRUE(ini.ValueExists("Shell", "UserMasks"));
    IniFile ini2;
    s.DontSaveShell = false;
    s.AsExplorer = true;
    WriteSettings(ini2, s);
    EXPECT_TRUE(ini2.ValueExists("Shell", "ShellWidth"));
    EXPECT_FALSE(ini2.ValueExists("Shell", "SitePath"));

    // A written LeaveAttributes reads back to the same held form.
    TSettings back;
    ReadSettings(ini2, back);
    EXPECT_EQ(back.LeaveAttributes, s.LeaveAttributes);
    EXPECT_EQ(ini2.ReadString("Main", "LeaveAttributes", ""), "href,src,target,name,colspan,rowspan,id,");

    // Not numbers where numbers belong: the defaults.
    TSettings bad;
    ReadSettings(iniOf("[Main]\nWidth=wide\nDefaultCodePage=9\n"), bad);
    EXPECT_EQ(bad.Width, 740);
    EXPECT_EQ(bad.DefaultCodePage, 1);
}

TEST(Configuration, HistoryKeepsExistingFilesUntilAMissingKey) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/a.html", b = dir.path() + "/b.html", c = dir.path() + "/c.html";
    for (const QString& p : {a, b, c}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray text = "[History]\nFileHistory1=" + a.toUtf8() + "\nFileHistory2=\nFileHistory3=/gone.html\n"
                            "FileHistory4=" + b.toUtf8() + "\nFileHistory6=" + c.toUtf8() + "\n";
    TSettings s;
    ReadSettings(iniOf(text), s);
    EXPECT_EQ(s.RecentFiles[0], a);
    EXPECT_EQ(s.RecentFiles[1], b);
    EXPECT_EQ(s.RecentFiles[2], ""); // FileHistory5 is missing: c is not reached
}

TEST(Configuration, BrowsersAndTemplates) {
    QTemporaryDir dir;
    const QString program = dir.path() + "/Opera Next";
    QFile(program).open(QIODevice::WriteOnly);
    TSettings written;
    written.Browsers[3] = TExtBrowser{program, "", "-x \"$FILENAME$\"", 1, true};
    written.Browsers[4] = TExtBrowser{QCoreApplication::applicationFilePath(), "Ja", "$FILENAME$", 2, false};
    IniFile ini;
    WriteSettings(ini, written);
    EXPECT_EQ(ini.ReadString("Browsers", "Params4", ""), "-x \"$FILENAME$\"");
    const auto read = std::make_unique<TSettings>();
    ReadSettings(ini, *read);
    const auto& browsers = read->Browsers;
    EXPECT_EQ(browsers[3].Path, program);
    EXPECT_EQ(browsers[3].Name, "Opera Next"); // from the program's file name
    EXPECT_EQ(browsers[3].Params, "-x \"$FILENAME$\""); // one pair of quotes only around the whole value goes
    EXPECT_EQ(browsers[3].ShowMode, 1);
    EXPECT_TRUE(browsers[3].Reload);
    EXPECT_EQ(browsers[4].Path, ""); // the program itself is no outside program
    EXPECT_EQ(browsers[0].Params, "$FILENAME$");
    // The slots belong to the settings read: the running program's stay as they were.
    EXPECT_EQ(Settings().Browsers[3].Path, "");

    // A template caption is read only when its file "NN.*" lies in templates/ beside the ini file.
    QDir().mkpath(dir.path() + "/templates");
    QFile(dir.path() + "/templates/02.html").open(QIODevice::WriteOnly);
    TSettings s;
    s.ConfigFileName = dir.path() + "/m.ini";
    ReadSettings(iniOf("[Templates]\nTemplate02=Mój szablon\nTemplate03=Nie ten\n"), s);
    EXPECT_EQ(s.Templates[1], QStringLiteral("Mój szablon"));
    EXPECT_EQ(s.Templates[2], "XHTML 1.0 Transitional");
    EXPECT_EQ(s.Templates[7], QStringLiteral("Kanał RSS"));
}

TEST(Configuration, DialogFilterAndLanguageRows) {
    Settings() = TSettings{};
    const QString filter = BuildDialogFilter(IniFile(), Settings().Languages);
    EXPECT_TRUE(filter.startsWith("Wszystkie obsługiwane (*.mirex;*.txt;*.conf;*.bat;*.ini;*.vbs;*.sql;"
                                  "*.xml;*.xsd;*.xsl;*.xslt;*.dtd;*.js;*.mjs;*.cjs;*.css;*.php;*.php3;*.php4;*.php5;*.phtml;*.inc;"
                                  "*.htm;*.html;*.dhtml;*.xhtml;)|"));
    EXPECT_TRUE(filter.contains("|XHTML (*.htm;*.html;*.dhtml;*.xhtml)|*.htm;*.html;*.dhtml;*.xhtml|PHP ("));
    EXPECT_TRUE(filter.endsWith("|Projekty Mirex (*.mirex)|*.mirex|Wszystkie pliki|*.*"));
    EXPECT_EQ(LanguageForFileExt("x.rss"), "NULL"); // the XML row now ends at ".dtd"
    EXPECT_EQ(LanguageForFileExt("x.php5"), "PHP");
    EXPECT_EQ(LanguageForFileExt("x.htd"), "HTML"); // caption "XHTML" is no language: HTML untouched
    // JavaScript modules are JavaScript, in the filter and in the language row it sets.
    EXPECT_TRUE(filter.contains("|JavaScript (*.js;*.mjs;*.cjs)|*.js;*.mjs;*.cjs|"));
    for (const char* name : {"x.js", "x.mjs", "x.cjs"})
        EXPECT_EQ(LanguageForFileExt(name), "JavaScript") << name;
    Settings() = TSettings{};
    // A value without "|" is skipped.
    const QString custom = BuildDialogFilter(iniOf("[DialogExt]\nCSS=broken\nPHP=PHP|*.phpx\n"), Settings().Languages);
    EXPECT_FALSE(custom.contains("CSS ("));
    EXPECT_EQ(LanguageForFileExt("a.phpx"), "PHP");
    Settings() = TSettings{};

    // Reading into other settings changes their table, not the running program's.
    TSettings other;
    ReadSettings(iniOf("[DialogExt]\nPHP=PHP|*.phpy\n"), other);
    EXPECT_EQ(LanguageForFileExt("a.phpy"), "NULL");
    EXPECT_TRUE(other.Languages[1].Extensions.contains(".phpy"));
    EXPECT_TRUE(other.DialogFilter.contains("PHP (*.phpy)"));
    EXPECT_FALSE(Settings().DialogFilter.contains("phpy"));
}

// The stored "Caption (masks)|masks|..." form as file dialogs take it: blank-separated masks inside the
// parentheses, one entry per stored pair so the Save As filter index keeps its meaning.
TEST(Configuration, DialogFilterForQt) {
    const std::pair<const char*, const char*> cases[] = {
        {"XHTML (*.htm;*.html;*.dhtml;*.xhtml)|*.htm;*.html;*.dhtml;*.xhtml", "XHTML (*.htm *.html *.dhtml *.xhtml)"},
        {"Projekt programu Mirex|*.mirex", "Projekt programu Mirex (*.mirex)"},
        {"Wszystkie pliki|*.*", "Wszystkie pliki (*)"},
        {"A|*.a|B (*.b)|*.b", "A (*.a);;B (*.b)"},
        {"Pliki (stare)|*.old", "Pliki (stare) (*.old)"},           // a caption's own parentheses stay
        {"Pliki (stare) (*.old)|*.old", "Pliki (stare) (*.old)"},
        {"Luźne| *.a ; ;*.b;", "Luźne (*.a *.b)"},                   // blanks and empty masks go
        {"CSS ()||PHP|*.php", "CSS ();;PHP (*.php)"},                 // an entry without masks keeps its place
        {"|*.a;*.b", "*.a *.b"},
        {"Bez masek", ""},
        {"", ""},
    };
    for (const auto& [stored, qt] : cases)
        EXPECT_EQ(DialogFilterForQt(QString::fromUtf8(stored)), QString::fromUtf8(qt)) << stored;

    std::vector<TLanguageRow> languages = DefaultLanguageTable();
    const QStringList entries = DialogFilterForQt(BuildDialogFilter(IniFile(), languages)).split(QStringLiteral(";;"));
    ASSERT_EQ(entries.size(), 14);
    EXPECT_TRUE(entries[0].startsWith("Wszystkie obsługiwane (*.mirex *.txt *.conf ")) << entries[0].toStdString();
    EXPECT_TRUE(entries[0].endsWith(" *.htm *.html *.dhtml *.xhtml)")) << entries[0].toStdString();
    // Save As reads the extension by this position: 2 is ".html", 12 ".txt".
    EXPECT_EQ(entries[1], "XHTML (*.htm *.html *.dhtml *.xhtml)");
    EXPECT_EQ(SaveAsExtensionForFilter(2, ".htm"), ".html");
    EXPECT_EQ(entries[11], "Pliki tekstowe (*.txt)");
    EXPECT_EQ(SaveAsExtensionForFilter(12, ".htm"), ".txt");
    EXPECT_EQ(entries[13], "Wszystkie pliki (*)");
}

TEST(Configuration, ShortcutTexts) {
    const std::pair<const char*, QKeySequence> cases[] = {
        {"Ctrl+Shift+O", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {"Ctrl+Enter", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"Ctrl+,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"Ctrl+'", QKeySequence(Qt::CTRL | Qt::Key_Apostrophe)},
        {"Shift+F1", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {"Alt+F4", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {"Ctrl+Space", QKeySequence(Qt::CTRL | Qt::Key_Space)},
        {"BkSp", QKeySequence(Qt::Key_Backspace)},
        {"Ctrl+PgDn", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"Ctrl++", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"", QKeySequence()},
    };
    for (const auto& [text, key] : cases) {
        EXPECT_EQ(TextToShortCut(QString::fromLatin1(text)), key) << text;
        EXPECT_EQ(ShortCutToText(key), QString::fromLatin1(text)) << text;
    }
    EXPECT_EQ(TextToShortCut("Ctrl+Return"), QKeySequence(Qt::CTRL | Qt::Key_Return)); // Qt's names read too
}

TEST(ConfigurationFolder, IniSwitchAndFileName) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/conf");
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mirex2/";
    struct Case {
        QStringList args;
        QString folder;
    };
    const Case cases[] = {
        {{}, xdg},
        {{"-INI:" + root + "/conf/x.ini"}, root + "/conf/"},
        {{"-ini:" + root + "/conf"}, root + "/"}, // the last part counts as a file name
        {{"-INI:" + root + "/missing/"}, xdg},
        {{"-INI:" + root + "/conf/", "-Ini:" + root + "/"}, root + "/"},
        {{"-INI:C:\\x\\"}, xdg},
    };
    for (const Case& c : cases) {
        ParseConfigDirSwitch(c.args);
        EXPECT_EQ(Settings().ConfigFolder, c.folder) << c.args.join(' ').toStdString();
    }
    ParseConfigDirSwitch({"-INI:" + root + "/conf/"});
    const QString name = GetConfigFileName();
    EXPECT_EQ(name, root + "/conf/mirex2_" + ConfigUserName() + ".ini");
    EXPECT_FALSE(QFile::exists(name)); // the writability probe is gone again
    EXPECT_FALSE(ConfigUserName().contains('/'));
    // A folder that cannot take the file: the shared file beside the program.
    Settings().ConfigFolder = root + "/gone/";
    EXPECT_EQ(GetConfigFileName(), Settings().ExeFolder + "mirex2.ini");
    Settings().ConfigFileName = name;
    EXPECT_EQ(CompanionFile(".mirex"), root + "/conf/mirex2_" + ConfigUserName() + ".mirex");
}

// A widget application: document records hold editor documents, which live in a widget program.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The configuration and the layout are read through the bounded reader: a pipe, a link to a device, a
// folder or a file past the bound read as empty at once, say so, and are never written over with what
// was (not) read; a later save to the file's own name fails with the reason.
TEST(IniFile, BadKindsAreRefusedAndKept) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Main]\nKept=1\n");
        ASSERT_TRUE(f.resize(platform::kMaxSettingsFileBytes + 1));
    }
    const struct {
        const char* what;
        QString path;
        platform::ReadProblem problem;
    } cases[] = {
        {"a pipe", fifo, platform::ReadProblem::NotAFile},
        {"a link to /dev/zero", zero, platform::ReadProblem::NotAFile},
        {"a folder", folder, platform::ReadProblem::Folder},
        {"a file over the bound", big, platform::ReadProblem::TooBig},
    };
    for (const auto& c : cases) {
        IniFile ini(c.path);
        EXPECT_TRUE(ini.existed()) << c.what;
        EXPECT_TRUE(ini.unreadable()) << c.what;
        EXPECT_EQ(int(ini.readResult().problem), int(c.problem)) << c.what;
        EXPECT_TRUE(ini.ReadSections().isEmpty()) << c.what;
        EXPECT_FALSE(ReadFailureText(ini.readResult()).isEmpty()) << c.what;
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("New"), QStringLiteral("1"));
        QString error;
        EXPECT_FALSE(ini.UpdateFile(&error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8("nie został wczytany"))) << c.what << qPrintable(error);
    }
    EXPECT_EQ(QFileInfo(big).size(), platform::kMaxSettingsFileBytes + 1);
    EXPECT_EQ(QFileInfo(zero).symLinkTarget(), QStringLiteral("/dev/zero"));
    // A missing file is no fault: empty, and a save creates it.
    IniFile fresh(dir.filePath(QStringLiteral("new.ini")));
    EXPECT_FALSE(fresh.existed());
    EXPECT_FALSE(fresh.unreadable());
    fresh.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_TRUE(fresh.UpdateFile());
    EXPECT_TRUE(fresh.UpdateFile()); // and saves again once it was written
}

// Two instances writing their changes at the same moment: the second's read waits for the first's
// write, so each keeps its own change. The first is held between its read and its write until the
// second has come to the lock, so without the lock the second would certainly read the old file.
TEST(IniFile, ConcurrentUpdatesKeepBothChanges) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mirex2_jan.ini"));
    {
        IniFile start(path);
        start.WriteString(QStringLiteral("Shell"), QStringLiteral("ShellWidth"), QStringLiteral("200"));
        start.WriteString(QStringLiteral("Main"), QStringLiteral("TabWidth"), QStringLiteral("2"));
        ASSERT_TRUE(start.UpdateFile());
    }
    std::mutex m;
    std::condition_variable cv;
    bool firstRead = false, secondArrived = false;
    platform::FileUpdateLock::onBusy() = [&] {
        std::lock_guard<std::mutex> g(m);
        secondArrived = true;
        cv.notify_all();
    };
    bool firstOk = false, secondOk = false;
    std::thread first([&] {
        firstOk = UpdateIniFileLocked(path, [&](IniFile& ini) {
            ini.WriteString(QStringLiteral("Shell"), QStringLiteral("ShellWidth"), QStringLiteral("310"));
            std::unique_lock<std::mutex> g(m);
            firstRead = true;
            cv.notify_all();
            EXPECT_TRUE(cv.wait_for(g, std::chrono::minutes(2), [&] { return secondArrived; }));
        });
    });
    {
        std::unique_lock<std::mutex> g(m);
        ASSERT_TRUE(cv.wait_for(g, std::chrono::minutes(2), [&] { return firstRead; }));
    }
    std::thread second([&] {
        secondOk = UpdateIniFileLocked(path, [&](IniFile& ini) {
            {
                // Came in without waiting (no lock): the first is let go, and this read is the old file.
                std::lock_guard<std::mutex> g(m);
                secondArrived = true;
                cv.notify_all();
            }
            ini.WriteString(QStringLiteral("Main"), QStringLiteral("TabWidth"), QStringLiteral("4"));
        });
    });
    first.join();
    second.join();
    platform::FileUpdateLock::onBusy() = nullptr;
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    const IniFile end(path);
    EXPECT_EQ(end.ReadString(QStringLiteral("Shell"), QStringLiteral("ShellWidth"), QString()), QStringLiteral("310"));
    EXPECT_EQ(end.ReadString(QStringLiteral("Main"), QStringLiteral("TabWidth"), QString()), QStringLiteral("4"));
}
