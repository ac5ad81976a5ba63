// The companion's program-wide settings, each field named after its configuration key. The configuration
// unit (ini_man) reads, writes and defaults them from one table (section, key, member, default); every
// other unit reads them here.
#pragma once
#include "ext_programs.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>
#include <cstdint>

namespace mirex {

// Windows colour numbers as the configuration stores them (0x00BBGGRR, or a system colour).
constexpr int32_t clBtnFace = -16777201;
constexpr int32_t clWindowText = -16777208;
constexpr int32_t clWindow = -16777211;

// One row of the language table: a language name and its extensions (";"-separated, with dots).
struct TLanguageRow {
    QString Language;
    QString Extensions;
};
// The fifteen rows as the program starts (docs.cpp).
const std::vector<TLanguageRow>& DefaultLanguageTable();

struct TSettings {
    // Every member of the configuration table holds its default from the table.
    TSettings();

    // Folders, decided once per run before the first read.
    QString ExeFolder;      // the program's folder, with a trailing "/"
    QString ConfigFolder;   // the configuration folder, with a trailing "/"
    QString ConfigFileName; // the ini file's full path

    // [Main]
    QString Version;
    int Left, Top, Width, Height;
    bool Maximized;
    int32_t InterfaceColor;
    bool DrawInterface;
    QString InsertDateTimeFormat;
    bool CenterNoteWindow;
    bool UseRealUnicode;
    QString DefaultLanguage;
    bool UseEnglishTimeFormat;
    bool AutoLanguage;
    bool UserShortCuts;
    bool PrintMono;
    bool UseBOM;
    bool AutoCodePage;
    bool ShowWhiteSpaces;
    bool TabsInSingleLine;
    bool ShowProgramsIcons;
    QString InsertionMarker;
    bool AlwaysCheckCharset;
    QString SrcCharacters;
    QString DstCharacters;
    bool CacheIcons;
    bool MaxSizePreview;
    bool EnableMetaCreator;
    bool AutoSaveToDo;
    bool AutoShowToDo;
    bool ShowInTray;
    int TabWidth, IndentWidth;
    bool KeepIndent, TabIndents, BackspaceUnIndents, IndentationGuides;
    bool UseTabs;
    bool AutoCloseQuotes, AutoCloseBraces;
    bool AutoCloseMarks;
    bool AutoCloseSlash;
    bool ShowEOLAsWhiteSpace;
    bool DockPalette, ShowPalette;
    bool DockEntities, ShowEntities;
    bool EnableAutoComplete, EnableAutoHints;
    // Held with every comma turned into "=": "href=src=target=name=colspan=rowspan=id=" by default.
    QString LeaveAttributes;
    int DefaultCodePage;
    bool SaveBeforePreview;
    bool AutoSaveINI;
    QString DontPreviewExt;
    bool ConfigureToolbars;
    bool LockToolbars;

    // [Search]
    bool Backwards, CaseSensitive, FromCaret, SelectionOnly, WholeWords;

    // [Templates]: captions of the eight template actions; a read gives every one its built-in caption
    // unless the user's template file and key name another.
    std::array<QString, 8> Templates;

    // [Browsers]: the external-program slots 0..7.
    std::array<TExtBrowser, kExternalProgramCount> Browsers;

    // [Paths]
    QString WorkPath;
    int ScriptDelay;
    QString ServerPath;
    QString ServerName;
    QString ServerPrefix;
    bool UseServerPath;
    QString UserTemplate;
    QString SwapsFileName;
    QString SciConfigFile;

    // [Tidy]
    QString TidyPath;
    QString TidyParams;
    bool TidyReOpenAfter;
    QString TidyFontName;
    int TidyFontSize;
    int32_t TidyFontColor;
    int32_t TidyBackColor;
    int TidyHeight;
    bool TidyVisible;

    // [Shell]
    bool VerticalTabs;
    bool DontSetShellPath;
    bool DontSaveShell;
    bool DontSetPathOnLoad;
    bool AutoOutline;
    bool OutlineFullExpand;
    QString DisabledDrives;
    QString DisabledLabels;
    bool ShowHidden, ShowOptical, ShowRemoveable, ShowRemote, ShowDesktop, ShowMyDocuments;
    bool ShowLabels, ShowOnlyLabels;
    QString UserMasks;
    QString LastMask;
    int ShellWidth;
    bool ShellVisible;
    bool AsExplorer;
    QString SitePath;
    int ShellTab;
    int ShellElement;

    // [DialogExt] (never written): the open and save dialogs' filter, in its stored form
    // (BuildDialogFilter; DialogFilterForQt gives the dialogs' form).
    QString DialogFilter;
    // The language table; the [DialogExt] entries whose caption names a language replace its extensions.
    std::vector<TLanguageRow> Languages;

    // [History]: index 0 the most recent.
    std::array<QString, 10> RecentFiles;

    // Where the help menu and the about box send the user (not stored in the ini file).
    QString AuthorMail = QStringLiteral("autor@mirex2.example.org");
    QString AuthorHomePage = QStringLiteral("https://mirex2.example.org/");
};

// The running program's settings.
TSettings& Settings();

// The program's version, four numbers joined by dots (the about box, the caption, [Main] Version).
inline QString ProgramVersion() { return QStringLiteral("2.1.0.0"); }

} // namespace mirex
