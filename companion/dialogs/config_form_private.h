// What the pages of the configuration form share: the table of its controls.
#pragma once

#include "config_form.h"

#include <QString>

namespace mirex {

namespace {

using B = TBind;

// clang-format off
constexpr TConfigControl kControls[] = {
    {"Ogólne", "chbAutoSaveINI", " Automatycznie zapisuj konfigurację", "Main", "AutoSaveINI", B::Check},
    {"Ogólne", "chbAutoSaveToDo", " Automatycznie zapisuj notatki", "Main", "AutoSaveToDo", B::Check},
    {"Ogólne", "chbAutoShowToDo", " Pokaż notatki przy starcie programu", "Main", "AutoShowToDo", B::Check},
    {"Ogólne", "chbNoSaveShell", " Zapisuj stan panelu pomocniczego", "Shell", "DontSaveShell", B::NotCheck},
    {"Ogólne", "chbMinimizeToTray", " Minimalizuj do ikony w polu systemowym", "Main", "ShowInTray", B::Check},
    {"Ogólne", "chbAutoCloseQuote", " Automatycznie zamykaj znaki cudzysłowu", "Main", "AutoCloseQuotes", B::Check},
    {"Ogólne", "chbAutoCloseBraces", " Automatycznie zamykaj nawiasy", "Main", "AutoCloseBraces", B::Check},
    {"Ogólne", "chbAutoCloseMarks", " Automatycznie zamykaj elementy XHTML", "Main", "AutoCloseMarks", B::Check},
    {"Ogólne", "chbAutoCompletion", " Włącz autouzupełnianie podczas pisania", "Main", "EnableAutoComplete", B::Check},
    {"Ogólne", "chbAutoHints", " Włącz podpowiedzi podczas pisania", "Main", "EnableAutoHints", B::Check},
    {"Ogólne", "chbSaveBeforePreview", " Automatycznie zapisuj plik przed podglądem", "Main", "SaveBeforePreview", B::Check},
    {"Ogólne", "chbAutoSyntax", " Rodzaj dokumentu na podstawie rozszerzenia", "Main", "AutoLanguage", B::Check},
    {"Ogólne", "chbPrintMono", " Drukuj dokumenty bez użycia kolorowania", "Main", "PrintMono", B::Check},
    {"Ogólne", "chbSingleLine", " Zakładki zawsze w pojedynczej linii", "Main", "TabsInSingleLine", B::Check},
    {"Ogólne", "chbUseBOM", " Używaj nagłówka (BOM) dla plików UTF-8", "Main", "UseBOM", B::Check},
    {"Ogólne", "chbSetAsDefault", " Domyślna strona kodowa dla nierozpoznanych", "Main", "AutoCodePage", B::Check},
    {"Ogólne", "chbAlwaysCheckEncoding", " Wykrywaj \"charset/encoding\" w każdym pliku", "Main", "AlwaysCheckCharset", B::Check},
    {"Ogólne", "edDisableExt", "Pliki, których podgląd jest blokowany:", "Main", "DontPreviewExt", B::Text},
    {"Ogólne", "cbLang", "Domyślne kolorowanie składni", "Main", "DefaultLanguage", B::Language},
    {"Ogólne", "cbDefCodePage", "Domyślna strona kodowa", "Main", "DefaultCodePage", B::CodePage},

    {"Zaawansowane", "chbShowHidden", " Pokazuj w drzewie pliki z atrybutem \"ukryty\"", "Shell", "ShowHidden", B::Check},
    {"Zaawansowane", "chbShowOptical", " Pokazuj napędy optyczne", "Shell", "ShowOptical", B::Check},
    {"Zaawansowane", "chbShowRemoveable", " Pokazuj napędy wymienialne", "Shell", "ShowRemoveable", B::Check},
    {"Zaawansowane", "chbShowRemote", " Pokazuj napędy sieciowe", "Shell", "ShowRemote", B::Check},
    {"Zaawansowane", "chbShowDesktop", " Pokazuj Pulpit", "Shell", "ShowDesktop", B::Check},
    {"Zaawansowane", "chbShowMyDocuments", " Pokazuj Moje dokumenty", "Shell", "ShowMyDocuments", B::Check},
    {"Zaawansowane", "chbShowLabels", " Wyświetlaj etykiety napędów", "Shell", "ShowLabels", B::Check},
    {"Zaawansowane", "chbDrawOnlyLabels", " Wyświetlaj litery napędów tylko pomocniczo", "Shell", "ShowOnlyLabels", B::Check},
    {"Zaawansowane", "chbNoShellPath", " Ustawiaj ścieżkę przy starcie", "Shell", "DontSetShellPath", B::NotCheck},
    {"Zaawansowane", "chbDontSetPath", " Ustawiaj ścieżkę przy wczytywaniu", "Shell", "DontSetPathOnLoad", B::NotCheck},
    {"Zaawansowane", "edUserMasks", " Maski użytkownika", "Shell", "UserMasks", B::Masks},
    {"Zaawansowane", "edDisabledDrives", " Wykluczone napędy", "Shell", "DisabledDrives", B::UpperText},
    {"Zaawansowane", "edDisabledLabels", "Nie pokazuj etykiet dla napędów", "Shell", "DisabledLabels", B::Text},
    {"Zaawansowane", "chbCacheIcons", " Cache'uj ikony programów zewnętrznych", "Main", "CacheIcons", B::Check},
    {"Zaawansowane", "chbMaxSize", " Maksymalizuj obszar podglądu dokumentu", "Main", "MaxSizePreview", B::Check},
    {"Zaawansowane", "chbVerticalTabs", " Pionowe zakładki w panelu pomocniczym", "Shell", "VerticalTabs", B::Check},
    {"Zaawansowane", "chbEnableMetaEditor", " Uaktywnij edytor sekcji <meta>", "Main", "EnableMetaCreator", B::Check},
    {"Zaawansowane", "chbCenterNote", " Centruj okienko dodawania notatki", "Main", "CenterNoteWindow", B::Check},
    {"Zaawansowane", "edInsMark", " Znak położenia kursora we wstawkach", "Main", "InsertionMarker", B::Text},
    {"Zaawansowane", "edLeaveAttrib", " Pozostawiaj te atrybuty podczas \"czyszczenia\"", "Main", "LeaveAttributes", B::Attributes},
    {"Zaawansowane", "chbAutoOutline", " Buduj drzewo dokumentu automatycznie", "Shell", "AutoOutline", B::Check},
    {"Zaawansowane", "chbFullExpand", " Rozwijaj wszystkie gałęzie po zbudowaniu", "Shell", "OutlineFullExpand", B::Check},

    {"Programy i ścieżki", "edTidy", "Położenie walidatora Tidy", "Tidy", "Path", B::ExistingFile},
    {"Programy i ścieżki", "edTidyParams", "Parametry walidatora Tidy", "Tidy", "Params", B::Text},
    {"Programy i ścieżki", "chbReopen", "Przeładuj", "Tidy", "ReOpenAfter", B::Check},
    {"Programy i ścieżki", "edServerPath", "Ścieżka lokalnego serwera WWW", "Paths", "ServerPath", B::Folder},
    {"Programy i ścieżki", "edPrefix", "Prefiks", "Paths", "ServerPrefix", B::Text},
    {"Programy i ścieżki", "edServerName", "Nazwa lokalnego serwera WWW", "Paths", "ServerName", B::Text},
    {"Programy i ścieżki", "chbUseServer", "Użyj", "Paths", "UseServerPath", B::Check},
    {"Programy i ścieżki", "edUserTemplate", "Szablon użytkownika", "Paths", "UserTemplate", B::ExistingFile},
    {"Programy i ścieżki", "chbIcons", "Ikony", "Main", "ShowProgramsIcons", B::Check},

    {"Skróty klawiaturowe", "chbUserShortcuts", "Używaj skrótów użytkownika", "Main", "UserShortCuts", B::Check},
};
// clang-format on

inline QString S(const char* s) { return QString::fromUtf8(s); }

} // namespace

} // namespace mirex
