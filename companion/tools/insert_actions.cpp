// The insert-action table and its handlers; see the header.
#include "insert_actions.h"

#include <QAction>
#include <QKeySequence>

#include "EditDocument.h"
#include "EditView.h"

namespace mirex {

namespace {

using Op = TInsertOp;

// Shorthands for the common row shapes.
TInsertActionRow Mark(const char *name, const char *caption, const char *category, const char *element,
                      const char *shortcut = "")
{
    // Mark rows put the element name in a and leave flag, caretBack and lower at the row's
    // defaults.
    TInsertActionRow r{name, caption, category, Op::Wrap, element};
    r.shortcut = shortcut;
    return r;
}

TInsertActionRow Tag(const char *name, const char *caption, const char *category, const char *element,
                     const char *attrs, bool hasEnd, int caretBack, bool lower = true, const char *shortcut = "")
{
    // Tag rows hold the element in a and its attribute text in b. flag holds whether an end tag is
    // written, and caretBack and lower are passed unchanged to WrapSelectionInTag.
    TInsertActionRow r{name, caption, category, Op::Wrap, element, attrs};
    r.flag = hasEnd;
    r.caretBack = caretBack;
    r.lower = lower;
    r.shortcut = shortcut;
    return r;
}

// keeps: the selection stays inside; replaces: the text takes its place.
constexpr bool keeps = false;
// These two values fill flag for Surround rows, which Execute passes to SurroundSelection as its
// last argument.
constexpr bool replaces = true;

TInsertActionRow Around(const char *name, const char *caption, const char *category, const char *placeholder,
                        const char *before, const char *after, bool replace, const char *shortcut = "")
{
    // Around rows hold the placeholder in a, the text before in b and the text after in c.
    TInsertActionRow r{name, caption, category, Op::Surround, placeholder, before, after};
    r.flag = replace;
    r.shortcut = shortcut;
    return r;
}

TInsertActionRow Entity(const char *name, const char *caption, const char *entity, const char *shortcut = "")
{
    // Every Entity row falls in the "Entities" category and keeps only the entity's name, without
    // "&" and ";". Execute passes that name with the format "&%s;".
    TInsertActionRow r{name, caption, "Entities", Op::Entity, entity};
    r.shortcut = shortcut;
    return r;
}

TInsertActionRow Lines(const char *name, const char *caption, const char *category, const char *item,
                       const char *container)
{
    // Lines rows hold the element for each line in a, and the enclosing element in b, which is
    // empty when the lines get no container.
    return TInsertActionRow{name, caption, category, Op::Lines, item, container};
}

TInsertActionRow ByCaption(const char *name, const char *caption, const char *category, Op op)
{
    // These rows carry no text fields, because Execute builds the inserted text from the caption
    // itself.
    return TInsertActionRow{name, caption, category, op};
}

TInsertActionRow Special(const char *name, const char *caption, const char *category, Op op,
                         const char *shortcut = "")
{
    // Special rows are handled by their op alone: a prompt, a colour picker, a host dialog or a
    // repeat of the last insertion.
    TInsertActionRow r{name, caption, category, op};
    r.shortcut = shortcut;
    return r;
}

QList<TInsertActionRow> BuildTable()
{
    // Row order is the order in which the constructor creates actions. Rows are looked up by name
    // through FindInsertAction, which returns the first row of a name, so a name repeated later
    // would follow the earlier row's rules. Shortcut strings are parsed in portable form, so
    // "Ctrl+Shift+B" reads the same in any locale.
    QList<TInsertActionRow> t;
    // Element wraps without attributes.
    t << Mark("mkBold", "Pogrubienie <b>", "Marks", "b", "Ctrl+Shift+B")
      << Mark("mkStrong", "Wzmocnienie <strong>", "Marks", "strong", "Ctrl+B")
      << Mark("mkItalic", "Kursywa <i>", "Marks", "i")
      << Mark("mkEmphasis", "Wyróżnienie <em>", "Marks", "em", "Ctrl+I")
      << Mark("mkSup", "Indeks górny <sup>", "Marks", "sup")
      << Mark("mkSub", "Indeks dolny <sub>", "Marks", "sub")
      << Mark("mkHead1", "Nagłówek 1 <h1>", "Marks", "h1", "Ctrl+1")
      << Mark("mkHead2", "Nagłówek 2 <h2>", "Marks", "h2", "Ctrl+2")
      << Mark("mkHead3", "Nagłówek 3 <h3>", "Marks", "h3", "Ctrl+3")
      << Mark("mkHead4", "Nagłówek 4 <h4>", "Marks", "h4", "Ctrl+4")
      << Mark("mkHead5", "Nagłówek 5 <h5>", "Marks", "h5", "Ctrl+5")
      << Mark("mkHead6", "Nagłówek 6 <h6>", "Marks", "h6", "Ctrl+6")
      << Mark("mkPara", "Akapit <p>", "Marks", "p", "Ctrl+P")
      << Mark("mkDiv", "Blok <div>", "Marks", "div", "Ctrl+D")
      << Mark("mkSpan", "Fragment <span>", "Marks", "span")
      << Mark("mkPre", "Tekst sformatowany <pre>", "Marks", "pre")
      << Mark("mkSmall", "Mniejsza czcionka <small>", "Marks", "small")
      << Mark("mkBig", "Większa czcionka <big>", "Marks", "big")
      << Mark("mkBlockquote", "Cytat blokowy <blockquote>", "Marks", "blockquote")
      << Mark("insListItem", "Element listy <li>", "Inserts", "li", "Ctrl+L")
      << Mark("insDefList", "Lista definicji <dl>", "Inserts", "dl")
      << Mark("insDefTerm", "Definiowany termin <dt>", "Inserts", "dt")
      << Mark("insDefTermDsc", "Opis terminu <dd>", "Inserts", "dd")
      << Mark("insFrameset", "Zestaw ramek <frameset>", "Inserts", "frameset")
      << Mark("insNoFrames", "Bez ramek <noframes>", "Inserts", "noframes")
      << Mark("tabTable", "Tabela <table>", "Table", "table")
      << Mark("tabRow", "Wiersz <tr>", "Table", "tr", "Ctrl+R")
      << Mark("tabTD", "Komórka <td>", "Table", "td", "Ctrl+E")
      << Mark("tabTH", "Komórka nagłówka <th>", "Table", "th")
      << Mark("tabCaption", "Tytuł tabeli <caption>", "Table", "caption")
      << Mark("tabHead", "Nagłówek tabeli <thead>", "Table", "thead")
      << Mark("tabFoot", "Stopka tabeli <tfoot>", "Table", "tfoot")
      << Mark("tabBody", "Treść tabeli <tbody>", "Table", "tbody")
      << Mark("insAcronym", "Akronim <acronym>", "Inserts", "acronym")
      << Mark("insAddress", "Adres <address>", "Inserts", "address")
      << Mark("insQ", "Cytat <q>", "Inserts", "q")
      << Mark("insCite", "Źródło cytatu <cite>", "Inserts", "cite")
      << Mark("insDfn", "Definicja <dfn>", "Inserts", "dfn")
      << Mark("insSamp", "Przykład <samp>", "Inserts", "samp")
      << Mark("frmButton", "Przycisk <button>", "Forms", "button")
      << Mark("frmListElement", "Element listy <option>", "Forms", "option")
      << Mark("frmLegend", "Opis grupy <legend>", "Forms", "legend")
      << Mark("frmLabel", "Etykieta <label>", "Forms", "label");

    // Element wraps with other arguments.
    t << Tag("insBR", "Podział linii <br />", "Inserts", "br", "", false, -1, true, "Ctrl+Return")
      << Tag("insHR", "Linia pozioma <hr />", "Inserts", "hr", "", false, -1)
      << Tag("insFrame", "Ramka <frame>", "Inserts", "frame", "src=\"\" id=\"\" name=\"\"", false, 18)
      << Tag("insIframe", "Ramka pływająca <iframe>", "Inserts", "iframe",
             "src=\"\" id=\"\" name=\"\" width=\"\" height=\"\"", true, 44)
      << Tag("insObject", "Obiekt <object>", "Inserts", "object",
             "data=\"\" id=\"\" classid=\"\" width=\"\" height=\"\"", true, 47)
      << Tag("insAbbr", "Forma skrócona <abbr>", "Inserts", "abbr", "title=\"\"", true, 9)
      << Tag("insScript", "Skrypt <script>", "Inserts", "script", "type=\"text/javascript\"", true, -1)
      << Tag("insStyle", "Styl <style>", "Inserts", "style", "type=\"text/css\"", true, -1)
      << Tag("frmEdit", "Pole tekstowe <input>", "Forms", "input", "id=\"\"", false, 4)
      << Tag("frmCheckbox", "Pole zaznaczenia", "Forms", "input", "type=\"checkbox\" id=\"\" value=\"\"", false, 13)
      << Tag("frmRadio", "Opcja", "Forms", "input", "type=\"radio\" id=\"\" value=\"\"", false, 13)
      << Tag("frmSubmit", "Przycisk Wyślij", "Forms", "input", "type=\"submit\" value=\"\"", false, 4)
      << Tag("frmReset", "Przycisk Reset", "Forms", "input", "type=\"reset\" value=\"\"", false, 4)
      << Tag("frmTextArea", "Obszar tekstowy <textarea>", "Forms", "textarea", "cols=\"50\" rows=\"10\" id=\"\"",
             true, 13)
      << Tag("frmCombo", "Lista rozwijalna <select>", "Forms", "select", "id=\"\"", true, 11)
      << Tag("frmList", "Lista wyboru <select>", "Forms", "select", "size=\"8\" id=\"\"", true, 11)
      << Tag("frmForm", "Szkielet formularza <form>", "Forms", "form", "action=\"\" method=\"POST\"", true, 23,
             false);
    {
        // Built as a Tag row and then changed, because Tag has no parameter for alwaysEnabled.
        TInsertActionRow ext = Tag("jsInsExtScript", "Zewnętrzny skrypt", "JavaScript", "script",
                                   "type=\"text/javascript\" src=\"\"", true, 11);
        // UpdateActions keeps this action enabled while the document is not editable, and Execute
        // skips its editability check for it. It still needs an editor.
        ext.alwaysEnabled = true;
        t << ext;
    }

    // Execute asks for the element's name through host_.askText and wraps the selection in it.
    t << Special("mkUser", "Znacznik użytkownika", "Marks", Op::UserTag);

    // Entities.
    t << Entity("entNBSP", "Twarda spacja &nbsp;", "nbsp", "Ctrl+Space")
      << Entity("entEuro", "Euro &euro;", "euro")
      << Entity("entFract12", "Jedna druga &frac12;", "frac12")
      << Entity("entFract14", "Jedna czwarta &frac14;", "frac14")
      << Entity("entFract34", "Trzy czwarte &frac34;", "frac34")
      << Entity("entCopy", "Prawa autorskie &copy;", "copy", "Ctrl+8")
      << Entity("entReg", "Zastrzeżony znak &reg;", "reg")
      << Entity("entTrade", "Znak towarowy &trade;", "trade")
      << Entity("entPermill", "Promil &permil;", "permil")
      << Entity("entPara", "Paragraf &sect;", "sect")
      << Entity("entLeft", "Znak mniejszości &lt;", "lt", "Ctrl+,")
      << Entity("entRight", "Znak większości &gt;", "gt", "Ctrl+.")
      << Entity("entQuadro", "Do kwadratu &sup2;", "sup2")
      << Entity("entHex", "Do sześcianu &sup3;", "sup3")
      << Entity("entAmper", "Ampersand &amp;", "amp", "Ctrl+7")
      << Entity("entMicro", "Mikro &micro;", "micro")
      << Entity("entPlusMinus", "Plus minus &plusmn;", "plusmn")
      << Entity("entNdash", "Półpauza &ndash;", "ndash", "Ctrl+-")
      << Entity("entLeftQuote", "Cudzysłów otwierający &bdquo;", "bdquo")
      << Entity("entRightQuote", "Cudzysłów zamykający &rdquo;", "rdquo");

    // Lines to elements.
    t << Lines("insUL", "Lista wypunktowana <ul>", "Lines", "li", "ul")
      << Lines("insOL", "Lista numerowana <ol>", "Lines", "li", "ol")
      << Lines("linToOptionItems", "Linie na elementy <option>", "Lines", "option", "")
      << Lines("linToPara", "Linie na akapity <p>", "Lines", "p", "")
      << Lines("linToListItems", "Linie na elementy listy <li>", "Lines", "li", "")
      << Lines("linToRows", "Linie na wiersz tabeli <tr>", "Lines", "td", "tr")
      << Lines("linToCells", "Linie na komórki <td>", "Lines", "td", "");

    // Surrounding texts ("\n" is the document's line break).
    t << Around("phpMain", "<? ... ?>", "PHP", "", "<?php\n", "\n?>", keeps)
      << Around("phpFunction", "Funkcja (function)", "PHP", "nazwa", "function ", "()\n{\n}", keeps)
      << Around("phpIf", "Warunek (if)", "PHP", "warunek", "if (", ")\n{\n}\nelse\n{\n}", keeps)
      << Around("phpSwitch", "Warunek (switch)", "PHP", "zmienna", "switch (", ")\n{\n}", keeps)
      << Around("phpFor", "Pętla (for)", "PHP", "warunek", "for ($i; $i", "; $i++)\n{\n}", keeps)
      << Around("phpWhile", "Pętla (while)", "PHP", "warunek", "while (", ")\n{\n}", keeps)
      << Around("phpInclude", "include ()", "PHP", "", "include ('", "');", keeps)
      << Around("phpRequire", "require ()", "PHP", "", "require ('", "');", keeps)
      << Around("phpHeader", "header ()", "PHP", "", "header ('", "');", keeps)
      << Around("phpMail", "mail (...)", "PHP", "$email, $tytul, $tresc, \"From: $nadawca\"", "mail(", ");", keeps)
      << Around("phpEcho1", "echo ' '", "PHP", "", "echo '", "';", keeps)
      << Around("phpEcho2", "echo \" \"", "PHP", "", "echo \"", "\";", keeps)
      << Around("insCDATA", "Wstaw element CDATA", "Inserts", "", "<![CDATA[", "]]>", keeps)
      << Around("frmFieldset", "Grupa elementów formularza <fieldset>", "Forms", "", "<fieldset><legend>",
                "</legend></fieldset>", keeps)
      << Around("qtQuota", "Cudzysłów podwójny", "Quotes", "", "\"", "\"", keeps)
      << Around("qtSQuota", "Cudzysłów pojedynczy", "Quotes", "", "'", "'", keeps)
      << Around("qtPLQuota", "Cudzysłów polski", "Quotes", "", "&bdquo;", "&rdquo;", keeps, "Ctrl+Shift+'")
      << Around("qtToBracket", "Nawias klamrowy", "Quotes", "", "{", "}", keeps)
      << Around("qtToSqrBracket", "Nawias kwadratowy", "Quotes", "", "[", "]", keeps)
      << Around("qtToRndBracket", "Nawias okrągły", "Quotes", "", "(", ")", keeps)
      << Around("qtToTBracket", "Nawias kątowy", "Quotes", "", "&lt;", "&gt;", keeps)
      << Around("jsWrite", "Wpisz tekst (write)", "JavaScript", "", "document.write(\"", "\");", keeps)
      << Around("jsWriteln", "Wpisz linię tekstu (writeln)", "JavaScript", "", "document.writeln(\"", "\");", keeps)
      << Around("jsOpen", "Otwórz (open)", "JavaScript", "", "document.open(\"", "\");", keeps)
      << Around("jsClear", "Wyczyść zawartość (clear)", "JavaScript", "", "document.clear();", "", keeps)
      << Around("jsClose", "Zamknij (close)", "JavaScript", "", "document.close();", "", replaces)
      << Around("jsGo", "Przejdź do strony", "JavaScript", "", "history.go();", "", replaces)
      << Around("jsForward", "Naprzód", "JavaScript", "", "history.forward();", "", replaces)
      << Around("jsBack", "Wstecz", "JavaScript", "", "history.back();", "", replaces)
      << Around("jsWindowClose", "Zamknij okno (close)", "JavaScript", "", "window.close();", "", replaces)
      << Around("jsVar", "Zmienna (var)", "JavaScript", "", "var zmienna=\"", "\";", keeps)
      << Around("jsFor", "Pętla (for)", "JavaScript", "", "for ( ", ", , )\n{\n}", keeps)
      << Around("jsLocation", "Położenie (location)", "JavaScript", "", "window.location=\"", "\";", keeps)
      << Around("jsWindowOpen", "Otwórz okno (open)", "JavaScript", "url", "window.open(\"",
                "\", \"nazwa_okna\", wlasciwosci, szerokosc, wysokosc);", keeps)
      << Around("jsAlert", "Komunikat (alert)", "JavaScript", "", "alert(\"", "\");", keeps)
      << Around("jsConfirm", "Żądanie potwierdzenia (confirm)", "JavaScript", "", "confirm(\"", "\");", keeps)
      << Around("jsSetDate", "Ustaw datę", "JavaScript", "", "date.setdate(", ");", keeps)
      << Around("jsSetTime", "Ustaw czas", "JavaScript", "", "date.settime(", ");", keeps)
      << Around("jsGetDate", "Data", "JavaScript", "", "date.getdate();", "", replaces)
      << Around("jsGetYear", "Rok", "JavaScript", "", "date.getfullyear();", "", replaces)
      << Around("jsGetMonth", "Miesiąc", "JavaScript", "", "date.getmonth();", "", replaces)
      << Around("jsGetDay", "Dzień", "JavaScript", "", "date.getday();", "", replaces)
      << Around("jsGetTime", "Czas", "JavaScript", "", "date.gettime();", "", replaces)
      << Around("jsGetHours", "Godziny", "JavaScript", "", "date.gethours();", "", replaces)
      << Around("jsGetMinutes", "Minuty", "JavaScript", "", "date.getminutes();", "", replaces)
      << Around("jsGetSeconds", "Sekundy", "JavaScript", "", "date.getseconds();", "", replaces);

    // Texts taken from the caption.
    static const char *const phpVars[][2] = {
        {"phpQUERY_STRING", "$QUERY_STRING"}, {"phpHTTP_GET_VARS", "$HTTP_GET_VARS"},
        {"phpHTTP_POST_VARS", "$HTTP_POST_VARS"}, {"phpHTTP_COOKIE_VARS", "$HTTP_COOKIE_VARS"},
        {"phpHTTP_REFERER", "$HTTP_REFERER"}, {"phpREMOTE_ADDR", "$REMOTE_ADDR"},
        {"phpREMOTE_HOST", "$REMOTE_HOST"}, {"phpHTTP_HOST", "$HTTP_HOST"},
        {"php_QUERY_STRING", "$_SERVER['QUERY_STRING']"}, {"php_HTTP_REFERER", "$_SERVER['HTTP_REFERER']"},
        {"php_REMOTE_ADDR", "$_SERVER['REMOTE_ADDR']"}, {"php_REMOTE_HOST", "$_SERVER['REMOTE_HOST']"},
        {"php_HTTP_HOST", "$_SERVER['HTTP_HOST']"}, {"php_GET", "$_GET"}, {"php_POST", "$_POST"},
        {"php_COOKIE", "$_COOKIE"}, {"php_ENV", "$_ENV"}, {"php_REQUEST", "$_REQUEST"},
        {"php_SESSION", "$_SESSION"},
    };
    // Each caption is the exact text that replaces the selection, for example
    // "$_SERVER['HTTP_HOST']".
    for (const auto &v : phpVars)
        t << ByCaption(v[0], v[1], "PHP", Op::CaptionVar);
    // Event captions are lower-cased on insertion, so "OnMouseOver" inserts "onmouseover".
    static const char *const jsEvents[][2] = {
        {"jsOnAbort", "OnAbort"}, {"jsOnBlur", "OnBlur"}, {"jsOnChange", "OnChange"}, {"jsOnClick", "OnClick"},
        {"jsOnFocus", "OnFocus"}, {"jsOnKeyUp", "OnKeyUp"}, {"jsOnLoad", "OnLoad"},
        {"jsOnMouseDown", "OnMouseDown"}, {"jsOnMouseMove", "OnMouseMove"}, {"jsOnMouseOut", "OnMouseOut"},
        {"jsOnMouseOver", "OnMouseOver"}, {"jsOnMouseUp", "OnMouseUp"}, {"jsOnReset", "OnReset"},
        {"jsOnSelect", "OnSelect"}, {"jsOnSubmit", "OnSubmit"}, {"jsOnUnload", "OnUnload"},
    };
    for (const auto &e : jsEvents)
        t << ByCaption(e[0], e[1], "JavaScript", Op::CaptionEvent);
    // Attribute captions become an attribute around the selection. With "alt", a selected "logo"
    // becomes alt="logo".
    static const char *const attrs[][2] = {
        {"attHref", "href"}, {"attClass", "class"}, {"attId", "id"}, {"attWidth", "width"},
        {"attHeight", "height"}, {"attAlt", "alt"}, {"attCellpadding", "cellpadding"},
        {"attCellspacing", "cellspacing"}, {"attTitle", "title"},
    };
    for (const auto &a : attrs)
        t << ByCaption(a[0], a[1], "Attributes", Op::CaptionAttr);

    // The three dialog rows are run by the host through runDialog and are told apart only by their
    // op.
    t << Special("insAnchor", "Kotwica", "Inserts", Op::Anchor, "Ctrl+J")
      << Special("insColor", "Kolor", "Inserts", Op::Color, "Ctrl+K")
      << Special("insLink", "Odsyłacz <a>", "Inserts", Op::LinkDialog, "Ctrl+M")
      << Special("insGraph", "Grafika <img>", "Inserts", Op::ImageDialog, "Ctrl+G")
      << Special("tabImportTable", "Definiuj/importuj tabelę...", "Table", Op::TableDialog, "Ctrl+T")
      << Special("insLastInsert", "Ostatnio wstawiany", "Inserts", Op::RepeatLast, "Ctrl+Y");
    return t;
}

} // namespace

const QList<TInsertActionRow> &InsertActionTable()
{
    // Built on the first call and kept for the whole run; C++ makes this one-time initialisation
    // thread-safe. The constructor keeps pointers into this list in its handlers, which relies on
    // the list never changing.
    static const QList<TInsertActionRow> table = BuildTable();
    return table;
}

const TInsertActionRow *FindInsertAction(const QString &name)
{
    // A linear scan over all rows, giving nullptr when no row has that name.
    for (const TInsertActionRow &row : InsertActionTable())
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

// Creates one action per table row, in table order, wires each to Execute with its row, then sets
// the first enabled states.
TInsertActions::TInsertActions(QObject *owner, TInsertHost host, TMakeAction makeAction) : host_(std::move(host))
{
    for (const TInsertActionRow &row : InsertActionTable()) {
        // Names and categories are ASCII and read as Latin-1. Captions hold Polish letters and are
        // read as UTF-8.
        const QString name = QString::fromLatin1(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        const QString category = QString::fromLatin1(row.category);
        // An empty shortcut string gives an empty key sequence, so the action has no shortcut.
        const QKeySequence key = *row.shortcut
                                     ? QKeySequence(QString::fromLatin1(row.shortcut), QKeySequence::PortableText)
                                     : QKeySequence();
        // A menu takes "&" for the Alt key's letter: captions showing entities keep theirs as "&&".
        const QString text = QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = nullptr;
        // A makeAction callback builds the action itself. It must give the action the row's name
        // as its object name, because Action and UpdateActions find rows through that name.
        if (makeAction) {
            action = makeAction(name, text, category, key);
        } else {
            // Without a callback, a plain action is owned by owner and keeps its category as a
            // property.
            action = new QAction(text, owner);
            action->setObjectName(name);
            action->setProperty("category", category);
            action->setShortcut(key);
        }
        // Captions hold angle brackets; a tooltip would read them as markup.
        action->setToolTip(caption.toHtmlEscaped());
        // The pointer targets the static table, so it outlives the action. Using the action as the
        // connection's context ends the connection when the action is destroyed.
        const TInsertActionRow *r = &row;
        QObject::connect(action, &QAction::triggered, action, [this, r] { Execute(*r); });
        // actions_ keeps table order, which Action and UpdateActions walk.
        actions_ << action;
    }
    // Enabled states are set once here and change again only when UpdateActions is called.
    UpdateActions();
}

QAction *TInsertActions::Action(const QString &name) const
{
    // Found by object name, with nullptr when no action has it.
    for (QAction *a : actions_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TInsertActions::UpdateActions()
{
    // Without an editable callback the document counts as not editable, so only alwaysEnabled rows
    // stay on.
    const bool editable = host_.editable ? host_.editable() : false;
    for (QAction *a : std::as_const(actions_)) {
        // Each action's row is found again from its object name.
        const TInsertActionRow *row = FindInsertAction(a->objectName());
        // alwaysEnabled rows stay on even when the document cannot be edited.
        bool on = row->alwaysEnabled || editable;
        // For RepeatLast the row's alwaysEnabled does not count.
        if (row->op == TInsertOp::RepeatLast)
            on = editable && LastInsert.Kind <= 254;
        a->setEnabled(on);
    }
}

void TInsertActions::Execute(const TInsertActionRow &row)
{
    // Without an editor callback, or with no editor, nothing happens and focus is left alone.
    platform::EditView *ed = host_.editor ? host_.editor() : nullptr;
    if (!ed)
        return;
    if (!row.alwaysEnabled && !(host_.editable && host_.editable()))
        return; // a shortcut may arrive before the update handler ran
    // Row texts are UTF-8 like the captions, and each op reads only the fields its row shape
    // fills.
    const QString a = QString::fromUtf8(row.a);
    const QString b = QString::fromUtf8(row.b);
    const QString c = QString::fromUtf8(row.c);
    const QString caption = QString::fromUtf8(row.caption);
    switch (row.op) {
    case TInsertOp::Wrap:
        // Passes element, attributes, end-tag flag, caretBack and lower as stored. Mark rows rely
        // on the row defaults for the last three.
        InsertOps::WrapSelectionInTag(*ed, a, b, row.flag, row.caretBack, row.lower);
        break;
    case TInsertOp::Surround:
        // a is the placeholder, b and c the texts before and after, and flag chooses between
        // keeping the selection inside and replacing it.
        InsertOps::SurroundSelection(*ed, a, b, c, row.flag);
        break;
    case TInsertOp::Entity:
        // Row a holds only the name, such as "nbsp", and it is passed with the format "&%s;".
        InsertOps::InsertEntity(*ed, a, QStringLiteral("&%s;"));
        break;
    case TInsertOp::Lines:
        // An empty container, as in "linToPara", is passed as an empty string.
        InsertOps::LinesToElements(*ed, a, b, 1);
        break;
    case TInsertOp::CaptionVar:
        // The caption goes in as the text before, with nothing after, and replaces the selection.
        InsertOps::SurroundSelection(*ed, QString(), caption, QString(), true);
        break;
    case TInsertOp::CaptionEvent:
        // The same as CaptionVar, but with the caption lower-cased.
        InsertOps::SurroundSelection(*ed, QString(), caption.toLower(), QString(), true);
        break;
    case TInsertOp::CaptionAttr:
        // Because the flag is false, the selection stays between name=" and the closing quote.
        InsertOps::SurroundSelection(*ed, QString(), caption + QStringLiteral("=\""), QStringLiteral("\""), false);
        break;
    case TInsertOp::UserTag: {
        // Without a prompt callback the action does nothing. This return, like the other early
        // returns below, skips the final setFocus.
        if (!host_.askText)
            return;
        const std::optional<QString> answer =
            host_.askText(QStringLiteral("Znacznik użytkownika"),
                          QStringLiteral("Wpisz nazwę swojego znacznika (może być bez znaków < >):"), lastUserTag_);
        // A cancelled prompt (no value) or an empty name inserts nothing and keeps the previous
        // name.
        if (!answer || answer->isEmpty())
            return;
        QString name = *answer;
        // Brackets are dropped wherever they appear in the name, so "<note>" gives "note".
        name.remove(QLatin1Char('<'));
        name.remove(QLatin1Char('>'));
        // The tag is always written with an end tag, and the name becomes the prompt's default
        // next time.
        InsertOps::WrapSelectionInTag(*ed, name, QString(), true, -1, true);
        lastUserTag_ = name;
        break;
    }
    case TInsertOp::Anchor:
        // InsertAnchor asks for its own text through the same prompt callback; without one,
        // nothing is inserted.
        if (host_.askText)
            InsertOps::InsertAnchor(*ed, host_.askText);
        break;
    case TInsertOp::Color: {
        if (!host_.pickColor)
            return;
        // An empty optional means no colour was chosen, and nothing is inserted. A chosen colour's
        // text goes through ComputeInsertEntity with the bare format "%s".
        const std::optional<QString> color = host_.pickColor();
        if (color)
            InsertOps::Apply(*ed, ComputeInsertEntity(*color, QStringLiteral("%s")));
        break;
    }
    case TInsertOp::RepeatLast:
        InsertOps::RepeatLastInsert(*ed);
        break;
    case TInsertOp::LinkDialog:
    case TInsertOp::ImageDialog:
    case TInsertOp::TableDialog:
        // The host runs the link, image or table dialog, told apart by row.op. Without runDialog
        // nothing opens.
        if (host_.runDialog)
            host_.runDialog(row.op);
        break;
    }
    // Focus returns to the editor after every op that reaches the end of the switch.
    ed->setFocus();
}

} // namespace mirex
