/*
 * Lists the plain configuration keys at compile time and converts shortcuts to and from their
 * configured text. Each row of Keys ties a section and key name to a TSettings member through a
 * pointer held in a TSettingField variant. It also holds a default in a TSettingDefault variant,
 * whose alternative follows the literal's type (bool, int, text, or Runtime for a value worked out
 * during the run), and a TWritten value. ConfigKeys hands the rows out in file order, and a
 * static_assert checks every default against its member's type. ShortCutToText and TextToShortCut
 * share KeyNames, so a name added there changes both directions.
 */
#include "config_keys.h"

namespace mirex {

namespace {

// A default that depends on the run (the program's version, the current folder, the programs found):
// DefaultSettings works it out.
constexpr std::monostate Runtime{};

// Builds one row: &TSettings::member becomes the field, def the default and w a TWritten
// enumerator name. A literal 30 selects the variant's int alternative, false the bool one, and a
// string the const char* one.
#define B(sec, key, member, def, w) \
    TConfigKey{sec, key, TSettingField(&TSettings::member), TSettingDefault(def), TWritten::w}

// Every plain key, in the order the file lists them, with its default as the file would hold it.
// Keys with rules of their own (templates, browsers, history, shortcuts, [DialogExt]) follow in
// ReadSettings/WriteSettings.
constexpr TConfigKey Keys[] = {
    B("Main", "Version", Version, Runtime, No), // written as the running version
    B("Main", "Left", Left, 30, Yes),
    B("Main", "Top", Top, 30, Yes),
    B("Main", "Width", Width, 740, Yes),
    B("Main", "Height", Height, 540, Yes),
    B("Main", "Maximized", Maximized, false, Yes),
    B("Main", "InterfaceColor", InterfaceColor, clBtnFace, No),
    B("Main", "DrawInterface", DrawInterface, false, No),
    B("Main", "InsertDateTimeFormat", InsertDateTimeFormat, "ddd, dd mmm yyyy tt +0100", No),
    B("Main", "CenterNoteWindow", CenterNoteWindow, false, Yes),
    B("Main", "UseRealUnicode", UseRealUnicode, false, No),
    B("Main", "DefaultLanguage", DefaultLanguage, "HTML", Yes),
    B("Main", "UseEnglishTimeFormat", UseEnglishTimeFormat, true, No),
    B("Main", "AutoLanguage", AutoLanguage, true, Yes),
    B("Main", "UserShortCuts", UserShortCuts, true, Yes),
    B("Main", "PrintMono", PrintMono, false, Yes),
    B("Main", "UseBOM", UseBOM, false, Yes),
    B("Main", "AutoCodePage", AutoCodePage, false, Yes),
    B("Main", "ShowWhiteSpaces", ShowWhiteSpaces, false, Yes),
    B("Main", "TabsInSingleLine", TabsInSingleLine, false, Yes),
    B("Main", "ShowProgramsIcons", ShowProgramsIcons, true, Yes),
    B("Main", "InsertionMarker", InsertionMarker, "|", Yes),
    B("Main", "AlwaysCheckCharset", AlwaysCheckCharset, true, No),
    B("Main", "SrcCharacters", SrcCharacters, "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ", No),
    B("Main", "DstCharacters", DstCharacters, "acelnoszzACELNOSZZ", No),
    B("Main", "CacheIcons", CacheIcons, false, Yes),
    B("Main", "MaxSizePreview", MaxSizePreview, false, Yes),
    B("Main", "EnableMetaCreator", EnableMetaCreator, false, Yes),
    B("Main", "AutoSaveToDo", AutoSaveToDo, false, Yes),
    B("Main", "AutoShowToDo", AutoShowToDo, false, Yes),
    B("Main", "ShowInTray", ShowInTray, false, Yes),
    B("Main", "TabWidth", TabWidth, 2, Yes),
    B("Main", "IndentWidth", IndentWidth, 2, Yes),
    B("Main", "KeepIndent", KeepIndent, true, Yes),
    B("Main", "TabIndents", TabIndents, true, Yes),
    B("Main", "BackspaceUnIndents", BackspaceUnIndents, true, Yes),
    B("Main", "IndentationGuides", IndentationGuides, true, Yes),
    B("Main", "UseTabs", UseTabs, false, Yes),
    B("Main", "AutoCloseQuotes", AutoCloseQuotes, true, Yes),
    B("Main", "AutoCloseBraces", AutoCloseBraces, true, Yes),
    B("Main", "AutoCloseMarks", AutoCloseMarks, false, Yes),
    B("Main", "AutoCloseSlash", AutoCloseSlash, false, No),
    B("Main", "ShowEOLAsWhiteSpace", ShowEOLAsWhiteSpace, false, No),
    B("Main", "DockPalette", DockPalette, false, Yes),
    B("Main", "ShowPalette", ShowPalette, false, Yes),
    B("Main", "DockEntities", DockEntities, false, Yes),
    B("Main", "ShowEntities", ShowEntities, false, Yes),
    B("Main", "EnableAutoComplete", EnableAutoComplete, true, Yes),
    B("Main", "EnableAutoHints", EnableAutoHints, true, Yes),
    B("Main", "LeaveAttributes", LeaveAttributes, "href,src,target,name,colspan,rowspan,id", Yes),
    B("Main", "DefaultCodePage", DefaultCodePage, 1, Yes),
    B("Main", "SaveBeforePreview", SaveBeforePreview, false, Yes),
    B("Main", "AutoSaveINI", AutoSaveINI, true, Yes),
    B("Main", "DontPreviewExt", DontPreviewExt, "css,py,pl", Yes),
    B("Main", "ConfigureToolbars", ConfigureToolbars, true, No),
    B("Main", "LockToolbars", LockToolbars, false, Toolbars),

    B("Search", "Backwards", Backwards, false, Yes),
    B("Search", "CaseSensitive", CaseSensitive, false, Yes),
    B("Search", "FromCaret", FromCaret, true, Yes),
    B("Search", "SelectionOnly", SelectionOnly, false, Yes),
    B("Search", "WholeWords", WholeWords, false, Yes),

    B("Paths", "WorkPath", WorkPath, Runtime, Yes),
    B("Paths", "ScriptDelay", ScriptDelay, 2000, No),
    B("Paths", "ServerPath", ServerPath, "", Yes),
    B("Paths", "ServerName", ServerName, "apache2", Yes),
    B("Paths", "ServerPrefix", ServerPrefix, "http://localhost/", Yes),
    B("Paths", "UseServerPath", UseServerPath, false, Yes),
    B("Paths", "UserTemplate", UserTemplate, "", Yes),
    B("Paths", "SwapsFileName", SwapsFileName, "", Yes),
    B("Paths", "SciConfigFile", SciConfigFile, Runtime, No),

    B("Tidy", "Path", TidyPath, Runtime, Yes),
    B("Tidy", "Params", TidyParams, "-asxhtml -raw -e", Yes),
    B("Tidy", "ReOpenAfter", TidyReOpenAfter, false, Yes),
    B("Tidy", "FontName", TidyFontName, "Monospace", No),
    B("Tidy", "FontSize", TidyFontSize, 8, No),
    B("Tidy", "FontColor", TidyFontColor, clWindowText, No),
    B("Tidy", "BackColor", TidyBackColor, clWindow, No),
    B("Tidy", "Height", TidyHeight, 200, Yes),
    B("Tidy", "Visible", TidyVisible, false, Yes),

    B("Shell", "VerticalTabs", VerticalTabs, false, Yes),
    B("Shell", "DontSetShellPath", DontSetShellPath, true, Yes),
    B("Shell", "DontSaveShell", DontSaveShell, false, Yes),
    B("Shell", "DontSetPathOnLoad", DontSetPathOnLoad, true, Yes),
    B("Shell", "AutoOutline", AutoOutline, false, Yes),
    B("Shell", "OutlineFullExpand", OutlineFullExpand, false, Yes),
    B("Shell", "DisabledDrives", DisabledDrives, "", Yes),
    B("Shell", "DisabledLabels", DisabledLabels, "A", Yes),
    B("Shell", "ShowHidden", ShowHidden, false, Yes),
    B("Shell", "ShowOptical", ShowOptical, false, Yes),
    B("Shell", "ShowRemoveable", ShowRemoveable, true, Yes),
    B("Shell", "ShowRemote", ShowRemote, false, Yes),
    B("Shell", "ShowDesktop", ShowDesktop, false, Yes),
    B("Shell", "ShowMyDocuments", ShowMyDocuments, false, Yes),
    B("Shell", "ShowLabels", ShowLabels, true, Yes),
    B("Shell", "ShowOnlyLabels", ShowOnlyLabels, false, Yes),
    B("Shell", "UserMasks", UserMasks, "", Yes),
    B("Shell", "LastMask", LastMask, "*.htm*", Shell),
    B("Shell", "ShellWidth", ShellWidth, 200, Shell),
    B("Shell", "ShellVisible", ShellVisible, true, Shell),
    B("Shell", "AsExplorer", AsExplorer, true, Shell),
    B("Shell", "SitePath", SitePath, "", SitePath),
    B("Shell", "ShellTab", ShellTab, 0, Shell),
    B("Shell", "ShellElement", ShellElement, 0, Shell),
};
#undef B

// Each default has its member's type; a run-time default belongs to a text.
constexpr bool DefaultsFitTheirMembers() {
    // Runs at compile time: each member's type, found through its member pointer, decides which
    // default alternative it accepts.
    for (const TConfigKey& k : Keys) {
        const bool fits = std::visit(
            [&](auto member) {
                using T = std::decay_t<decltype(std::declval<TSettings>().*member)>;
                // A bool member needs a bool default, and an int member an int one. Any other
                // member, taken as text, accepts a string or Runtime. Writing "30" for Left, or 30
                // for DefaultLanguage, would stop the build.
                if constexpr (std::is_same_v<T, bool>)
                    return std::holds_alternative<bool>(k.Default);
                else if constexpr (std::is_same_v<T, int>)
                    return std::holds_alternative<int>(k.Default);
                else
                    return std::holds_alternative<const char*>(k.Default) ||
                           std::holds_alternative<std::monostate>(k.Default);
            },
            k.Field);
        if (!fits)
            return false;
    }
    return true;
}
// The failure message names no row, so the mismatched default has to be found in Keys by hand.
static_assert(DefaultsFitTheirMembers(), "a configuration default does not fit its member");

// Shortcut key names as the configuration writes them, and the names Qt uses for them.
const std::pair<const char*, const char*> KeyNames[] = {
    {"Enter", "Return"}, {"BkSp", "Backspace"}, {"Esc", "Esc"},   {"PgDn", "PgDown"},
    {"PgUp", "PgUp"},    {"Ins", "Ins"},        {"Del", "Del"},   {"Space", "Space"},
};

QString S(const char* s) { return QString::fromUtf8(s); }

} // namespace

// The span views the static table, so it stays valid for the whole run and keeps the file's key
// order.
std::span<const TConfigKey> ConfigKeys() { return Keys; }

QString ShortCutToText(const QKeySequence& key) {
    if (key.isEmpty())
        return {};
    // Only the first key of a sequence is kept, in Qt's portable text, such as "Ctrl+Return".
    const QString text = QKeySequence(key[0]).toString(QKeySequence::PortableText);
    // The key's name is the last part; "Ctrl++" names the plus key.
    const qsizetype plus = text.lastIndexOf(QLatin1Char('+'), text.size() - 2);
    QString mods = plus >= 0 ? text.left(plus + 1) : QString();
    QString name = plus >= 0 ? text.mid(plus + 1) : text;
    // Qt's names become the configuration's: "Ctrl+Return" is written "Ctrl+Enter" and "PgDown"
    // becomes "PgDn". Names not in KeyNames, such as "F5", stay as Qt wrote them.
    for (const auto& [ours, qt] : KeyNames)
        if (name == QLatin1String(qt))
            name = S(ours);
    return mods + name;
}

QKeySequence TextToShortCut(const QString& text) {
    // Blanks around the text are dropped, and an empty or blank text gives an empty sequence,
    // which ShortCutToText turns back into an empty text.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const qsizetype plus = t.lastIndexOf(QLatin1Char('+'), t.size() - 2);
    const QString mods = plus >= 0 ? t.left(plus + 1) : QString();
    QString name = plus >= 0 ? t.mid(plus + 1) : t;
    // Names match without regard to case, so "ctrl+enter" becomes "ctrl+Return". The identity rows
    // still normalize "ESC" to "Esc". Modifiers are passed on as written.
    for (const auto& [ours, qt] : KeyNames)
        if (name.compare(QLatin1String(ours), Qt::CaseInsensitive) == 0)
            name = S(qt);
    // Parsed as portable text, the same form ShortCutToText starts from, so KeyNames' Qt names fit
    // on both sides.
    return QKeySequence::fromString(mods + name, QKeySequence::PortableText);
}

} // namespace mirex
