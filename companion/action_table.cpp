// The main window's menus and commands, in menu order. The results panel's commands live on its tool bar
// (actShowResults also in the options menu); the eight external-program slots appear twice, in the
// programs menu and in the results panel's "Wyślij" pop-up. The template commands carry their built-in
// captions, which [Templates] may replace.
#include "action_table.h"

namespace mirex {

namespace {

using K = TActionKind;

// clang-format off
constexpr TActionRow kRows[] = {
    {K::Menu, "mnFile", nullptr, "&Plik", nullptr, nullptr, nullptr},
    {K::Menu, "mnEdit", nullptr, "&Edycja", nullptr, nullptr, nullptr},
    {K::Menu, "mnSearching", nullptr, "&Szukaj", nullptr, nullptr, nullptr},
    {K::Menu, "mnXHTML", nullptr, "&XHTML", nullptr, nullptr, nullptr},
    {K::Menu, "mnPHP", nullptr, "P&HP", nullptr, nullptr, nullptr},
    {K::Menu, "mnJavaScript", nullptr, "&JavaScript", nullptr, nullptr, nullptr},
    {K::Menu, "mnSettings", nullptr, "&Opcje", nullptr, nullptr, nullptr},
    {K::Menu, "mnHelp", nullptr, "Po&moc", nullptr, nullptr, nullptr},
    {K::Menu, "mnRecent", "-", "Ostatnio używane", nullptr, nullptr, nullptr},
    {K::Menu, "mnResultsPrograms", "-", "", nullptr, nullptr, nullptr},
    {K::Item, "actNewFile", "mnFile", "Nowy plik", "Ctrl+N", "File", nullptr},
    {K::Menu, "mnTemplates", "mnFile", "Nowy z szablonu", nullptr, nullptr, nullptr},
    {K::Item, "tplHTML", "mnTemplates", "HTML 4.01 Transitional", nullptr, "File", nullptr},
    {K::Item, "tplXHTMLS", "mnTemplates", "XHTML 1.0 Strict", nullptr, "File", nullptr},
    {K::Item, "tplXHTMLT", "mnTemplates", "XHTML 1.0 Transitional", nullptr, "File", nullptr},
    {K::Item, "tplXHTMLF", "mnTemplates", "XHTML 1.0 Frameset", nullptr, "File", nullptr},
    {K::Item, "tplXHTML11", "mnTemplates", "XHTML 1.1 Strict", nullptr, "File", nullptr},
    {K::Item, "tplWML", "mnTemplates", "WML", nullptr, "File", nullptr},
    {K::Item, "tplCSS", "mnTemplates", "Szablon arkusza CSS", nullptr, "File", nullptr},
    {K::Item, "tplRSS", "mnTemplates", "Kanał RSS", nullptr, "File", nullptr},
    {K::Separator, nullptr, "mnTemplates", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "tplUSER", "mnTemplates", "Szablon użytkownika", nullptr, "File", nullptr},
    {K::Item, "actOpenFile", "mnFile", "Otwórz plik...", "Ctrl+O", "File", nullptr},
    {K::Item, "actRecent", "mnFile", "Ostatnio używane", nullptr, "File", "mnRecent"},
    {K::Item, "recFile1", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile2", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile3", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile4", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile5", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile6", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile7", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile8", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile9", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Item, "recFile10", "mnRecent", "", nullptr, "RecentFile", nullptr},
    {K::Separator, nullptr, "mnFile", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "actSaveFile", "mnFile", "Zapisz plik", "Ctrl+S", "File", nullptr},
    {K::Item, "actSaveFileAs", "mnFile", "Zapisz plik jako...", nullptr, "File", nullptr},
    {K::Separator, nullptr, "mnFile", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "actCloseFile", "mnFile", "Zamknij plik", "Ctrl+W", "File", nullptr},
    {K::Item, "actCloseAllFiles", "mnFile", "Zamknij wszystkie pliki", "Ctrl+Shift+W", "File", nullptr},
    {K::Separator, nullptr, "mnFile", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "actReOpen", "mnFile", "Otwórz ponownie", "Ctrl+Shift+O", "File", nullptr},
    {K::Item, "actSaveAllFiles", "mnFile", "Zapisz wszystkie pliki", "Ctrl+Shift+S", "File", nullptr},
    {K::Item, "actSaveAsProject", "mnFile", "Zapisz otwarte pliki jako projekt...", nullptr, "File", nullptr},
    {K::Separator, nullptr, "mnFile", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "actSetCodePage", "mnFile", "Zmień stronę kodową...", "F4", "File", nullptr},
    {K::Item, "actValidate", "mnFile", "Sprawdź poprawność dokumentu...", "Ctrl+Shift+V", "File", nullptr},
    {K::Item, "actPrintDoc", "mnFile", "Drukuj dokument...", nullptr, "File", nullptr},
    {K::Separator, nullptr, "mnFile", nullptr, nullptr, nullptr, nullptr},
    {K::Menu, "mnPreview", "mnFile", "Podgląd", nullptr, nullptr, nullptr},
    {K::Item, "actToggleView", "mnPreview", "Przełącz widok", "F6", "File", nullptr},
    {K::Item, "actShowInInt", "mnPreview", "Pokaż we wbudowanej przeglądarce", "F8", "File", nullptr},
    {K::Item, "actShowInExt", "mnPreview", "Wyślij do zewnętrznego programu", "F9", "File", nullptr},
    {K::Item, "actShowCode", "mnPreview", "Pokaż kod dokumentu", "F7", "File", nullptr},
    {K::Item, "actRefreshPreview", "mnPreview", "Odśwież podgląd dokumentu", "F5", "File", nullptr},
    {K::Item, "usSetServerPath", "mnPreview", "Ścieżka lokalnego serwera WWW...", nullptr, "File", nullptr},
    {K::Check, "usLocalServer", "mnPreview", "Używaj lokalnego serwera WWW", nullptr, "File", nullptr},
    {K::Menu, "mnPrograms", "mnFile", "Programy zewnętrzne", nullptr, nullptr, nullptr},
    {K::Item, "uBrowser1", "mnPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uBrowser2", "mnPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uBrowser3", "mnPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uBrowser4", "mnPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uBrowser5", "mnPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uBrowser6", "mnPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uBrowser7", "mnPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uBrowser8", "mnPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uExternal1", "mnResultsPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uExternal2", "mnResultsPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uExternal3", "mnResultsPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uExternal4", "mnResultsPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uExternal5", "mnResultsPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uExternal6", "mnResultsPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uExternal7", "mnResultsPrograms", "", nullptr, "Browsers", nullptr},
    {K::Item, "uExternal8", "mnResultsPrograms", "", nullptr, "Browsers", nullptr},
    {K::Separator, nullptr, "mnFile", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "actCloseProgram", "mnFile", "Zamknij program", "Alt+F4", "File", nullptr},
    {K::Item, "edtUndo", "mnEdit", "Cofnij", "Ctrl+Z", "Edit", nullptr},
    {K::Item, "edtRedo", "mnEdit", "Ponów", "Ctrl+Shift+Z", "Edit", nullptr},
    {K::Separator, nullptr, "mnEdit", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "edtCut", "mnEdit", "Wytnij", "Ctrl+X", "Edit", nullptr},
    {K::Item, "edtCopy", "mnEdit", "Kopiuj", "Ctrl+C", "Edit", nullptr},
    {K::Item, "edtPaste", "mnEdit", "Wklej", "Ctrl+V", "Edit", nullptr},
    {K::Separator, nullptr, "mnEdit", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "edtSelectAll", "mnEdit", "Zaznacz wszystko", "Ctrl+A", "Edit", nullptr},
    {K::Item, "actShowResults", "mnSettings", "Pole wyników", "F6", "Tidy", nullptr},
    {K::Separator, nullptr, "mnSettings", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "sciOptions", "mnSettings", "Konfiguracja edytora...", nullptr, "Configuration", nullptr},
    {K::Item, "sciActions", "mnSettings", "Ustawienia programu...", nullptr, "Configuration", nullptr},
    {K::Item, "actSaveResults", nullptr, "Zapisz...", nullptr, "Tidy", nullptr},
    {K::Item, "hlpMainHelp", "mnHelp", "Pomoc dla programu...", "F1", "Help", nullptr},
    {K::Item, "hlpHomePage", "mnHelp", "Strona domowa...", nullptr, "Help", nullptr},
    {K::Item, "hlpSendEmail", "mnHelp", "Wiadomość do autora...", nullptr, "Help", nullptr},
    {K::Separator, nullptr, "mnHelp", nullptr, nullptr, nullptr, nullptr},
    {K::Item, "hlpAbout", "mnHelp", "Informacje o programie...", "Shift+F1", "Help", nullptr},
};
// clang-format on

} // namespace

// Converts the whole row array into a span whose length is the array's size, so callers see every
// row in declaration order, including separators and hidden menus. The span points at static
// constexpr storage and stays valid for the program's lifetime. Each row's parent menu appears
// earlier in the array than the rows that name it: all top-level menus and the two "-" menus come
// first, and nested menus such as mnTemplates and mnPreview come before their items. A single
// forward pass can therefore create each menu before anything is attached to it.
std::span<const TActionRow> MainActionTable() { return kRows; }

// Returns the built-in captions of the template commands, in the order given by
// kTemplateActionNames rather than in table order. Each name is matched against the table's Name
// fields. A name with no matching row adds nothing, so the list can be shorter than the name list
// and later indices shift. A name matching two rows would add both captions.
const QStringList& TemplateCaptions() {
    // The function-local static is filled once, on the first call, by an immediately invoked
    // lambda. C++ guarantees that this initialisation runs only once even if several threads call
    // at the same time. Later calls reuse the same list and do not scan the table again.
    static const QStringList captions = [] {
        // Captions are appended here and the finished list is handed to the static, so nothing
        // outside this function ever sees a half-built list.
        QStringList out;
        // The outer loop sets the output order and the inner loop scans every row for each name,
        // costing names × rows string comparisons, but only once per run. Separator rows have a
        // null Name, so the null test must come before qstrcmp to skip them. For example, if the
        // names were tplHTML then tplRSS, the list would be "HTML 4.01 Transitional", "Kanał RSS".
        // The captions are decoded as UTF-8 so that Polish letters such as "ł" survive the
        // conversion to QString.
        for (const char* name : kTemplateActionNames)
            for (const TActionRow& row : kRows)
                if (row.Name && qstrcmp(row.Name, name) == 0)
                    out << QString::fromUtf8(row.Caption);
        // Returning the local list lets it move into the static instead of being copied element by
        // element.
        return out;
    }();
    // Returned by const reference to the static, so callers may keep the reference. They cannot
    // modify the shared list and must copy it if they need their own altered captions.
    return captions;
}

} // namespace mirex
