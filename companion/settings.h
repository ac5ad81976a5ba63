// The companion's program-wide settings, each field named after its configuration key. The configuration
// unit (ini_man) reads and writes them from one table; every other unit reads them here.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace mirex {

// Windows colour numbers as the configuration stores them (0x00BBGGRR, or a system colour).
constexpr int32_t clBtnFace = -16777201;
constexpr int32_t clWindowText = -16777208;
constexpr int32_t clWindow = -16777211;

struct TSettings {
    // Folders, decided once per run before the first read.
    QString ExeFolder;      // the program's folder, with a trailing "/"
    QString ConfigFolder;   // the configuration folder, with a trailing "/"
    QString ConfigFileName; // the ini file's full path

    // [Main]
    QString Version;
    int Left = 30, Top = 30, Width = 740, Height = 540;
    bool Maximized = false;
    int32_t InterfaceColor = clBtnFace;
    bool DrawInterface = false;
    QString InsertDateTimeFormat = QStringLiteral("ddd, dd mmm yyyy tt +0100");
    bool CenterNoteWindow = false;
    bool UseRealUnicode = false;
    QString DefaultLanguage = QStringLiteral("HTML");
    bool UseEnglishTimeFormat = true;
    bool AutoLanguage = true;
    bool UserShortCuts = true;
    bool PrintMono = false;
    bool UseBOM = false;
    bool AutoCodePage = false;
    bool ShowWhiteSpaces = false;
    bool TabsInSingleLine = false;
    bool ShowProgramsIcons = true;
    QString InsertionMarker = QStringLiteral("|");
    bool AlwaysCheckCharset = true;
    QString SrcCharacters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    QString DstCharacters = QStringLiteral("acelnoszzACELNOSZZ");
    bool CacheIcons = false;
    bool MaxSizePreview = false;
    bool EnableMetaCreator = false;
    bool AutoSaveToDo = false;
    bool AutoShowToDo = false;
    bool ShowInTray = false;
    int TabWidth = 2, IndentWidth = 2;
    bool KeepIndent = true, TabIndents = true, BackspaceUnIndents = true, IndentationGuides = true;
    bool UseTabs = false;
    bool AutoCloseQuotes = true, AutoCloseBraces = true;
    bool AutoCloseMarks = false;
    bool AutoCloseSlash = false;
    bool ShowEOLAsWhiteSpace = false;
    bool DockPalette = false, ShowPalette = false;
    bool DockEntities = false, ShowEntities = false;
    bool EnableAutoComplete = true, EnableAutoHints = true;
    // Held with every comma turned into "=": "href=src=target=name=colspan=rowspan=id=".
    QString LeaveAttributes = QStringLiteral("href=src=target=name=colspan=rowspan=id=");
    int DefaultCodePage = 1;
    bool SaveBeforePreview = false;
    bool AutoSaveINI = true;
    QString DontPreviewExt = QStringLiteral("css,py,pl");
    bool ConfigureToolbars = true;
    bool LockToolbars = false;

    // [Search]
    bool Backwards = false, CaseSensitive = false, FromCaret = true, SelectionOnly = false, WholeWords = false;

    // [Templates]: captions of the eight template actions, empty for the built-in caption.
    std::array<QString, 8> Templates;

    // [Browsers] go to ExternalPrograms (ext_programs.h).

    // [Paths]
    QString WorkPath;
    int ScriptDelay = 2000;
    QString ServerPath;
    QString ServerName = QStringLiteral("apache2");
    QString ServerPrefix = QStringLiteral("http://localhost/");
    bool UseServerPath = false;
    QString UserTemplate;
    QString SwapsFileName;
    QString SciConfigFile;

    // [Tidy]
    QString TidyPath;
    QString TidyParams = QStringLiteral("-asxhtml -raw -e");
    bool TidyReOpenAfter = false;
    QString TidyFontName = QStringLiteral("Monospace");
    int TidyFontSize = 8;
    int32_t TidyFontColor = clWindowText;
    int32_t TidyBackColor = clWindow;
    int TidyHeight = 200;
    bool TidyVisible = false;

    // [Shell]
    bool VerticalTabs = false;
    bool DontSetShellPath = true;
    bool DontSaveShell = false;
    bool DontSetPathOnLoad = true;
    bool AutoOutline = false;
    bool OutlineFullExpand = false;
    QString DisabledDrives;
    QString DisabledLabels = QStringLiteral("A");
    bool ShowHidden = false, ShowOptical = false, ShowRemoveable = true, ShowRemote = false, ShowDesktop = false,
         ShowMyDocuments = false;
    bool ShowLabels = true, ShowOnlyLabels = false;
    QString UserMasks;
    QString LastMask = QStringLiteral("*.htm*");
    int ShellWidth = 200;
    bool ShellVisible = true;
    bool AsExplorer = true;
    QString SitePath;
    int ShellTab = 0;
    int ShellElement = 0;

    // [History]: index 0 the most recent.
    std::array<QString, 10> RecentFiles;
};

// The running program's settings.
TSettings& Settings();

// The file-dialog filter built from [DialogExt] at the last read.
QString& DialogFilter();

} // namespace mirex
