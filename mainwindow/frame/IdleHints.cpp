// The hints the first idle time gives the Tags menu's items and the inserter items, and the hints that
// buttons and pop-up items take over from the commands they repeat.
#include "QuorinQEForm.h"

#include <QAction>
#include <QKeySequence>

namespace {

// One entry of the hint table: the object name the action set looks the item up by, and the
// status-tip text it gets; both are Latin-1 literals, read with QString::fromLatin1.
struct Hint {
    const char* name;
    const char* text;
};

// clang-format off
constexpr Hint kHints[] = {
    {"TagsStartTag", "Start tag."},
    {"TagsEndTag", "Close/end tag."},
    {"TagsBold", "Render bold text."},
    {"TagsItalic", "Render italic text."},
    {"TagsUnderline", "Deprecated in HTML 4.01. Render underlined text."},
    {"TagsA", "Insert a link (anchor) to another document or a named place."},
    {"TagsBlockquote", "Quote a long passage of text as its own block."},
    {"TagsBreak", "Forcibly break (end) the current line of text."},
    {"TagsBreakAndNewline", "Forcibly break (end) the current line of text."},
    {"TagsCenter", "Deprecated in HTML 4.01. Center text."},
    {"TagsComment", "Insert a comment that browsers do not show."},
    {"TagsHorizontalRule", "Insert a horizontal rule (line) across the page."},
    {"TagsParagraph", "Mark the text as a paragraph."},
    {"TagsFormsFORM", "Insert a form that sends its controls' values to a server."},
    {"TagsFormsINPUT", "Insert a form control such as a text box, check box or button."},
    {"TagsFormsOPTION", "Insert one choice of a selection list."},
    {"TagsFormsSELECT", "Insert a selection list of choices."},
    {"TagsFormsTEXTAREA", "Insert a text box of several lines."},
    {"TagsFramesFRAMESET", "Divide the window into frames."},
    {"TagsFramesFRAME", "Insert one frame of a frameset."},
    {"TagsFramesIFRAME", "Insert an inline frame that shows another document."},
    {"TagsFramesNOFRAMES", "Content for browsers that do not show frames."},
    {"TagsHeadingsH1", "Heading 1. Most important heading (largest heading font)."},
    {"TagsHeadingsH2", "Heading 2."},
    {"TagsHeadingsH3", "Heading 3."},
    {"TagsHeadingsH4", "Heading 4."},
    {"TagsHeadingsH5", "Heading 5."},
    {"TagsHeadingsH6", "Heading 6. Least important heading (smallest heading font)."},
    {"TagsListsOL", "Insert an ordered (numbered) list."},
    {"TagsListsUL", "Insert an unordered (bulleted) list."},
    {"TagsListsLI", "Insert an item of a list."},
    {"TagsListsDD", "Insert the description of a term in a definition list."},
    {"TagsListsDT", "Insert a term of a definition list."},
    {"TagsListsMENU", "Deprecated in HTML 4.01. Insert a menu list."},
    {"TagsMediaAPPLET", "Deprecated in HTML 4.01. Embed a Java applet."},
    {"TagsMediaBGSOUND", "Play music or sound (Internet Explorer specific)."},
    {"TagsMediaEMBED", "Embed a plug-in object (not part of HTML 4.01)."},
    {"TagsMediaIMG", "Insert an image."},
    {"TagsMediaOBJECT", "Embed an object such as an image, a media file or a program."},
    {"TagsMetaAuthor", "Name the author of the document."},
    {"TagsMetaCopyright", "State the document's copyright."},
    {"TagsMetaCSS1", "Specify the default style sheet language as text/css."},
    {"TagsMetaCSS2", "Specify the default style sheet language as text/css (HTTP header form)."},
    {"TagsMetaDescription", "Describe the document for search engines."},
    {"TagsMetaKeywords", "List keywords of the document for search engines."},
    {"TagsMetaRSACiRating", "Give the document's content rating."},
    {"TagsTablesTABLE", "Insert a table."},
    {"TagsTablesTR", "Insert a table row."},
    {"TagsTablesTH", "Insert a table header cell."},
    {"TagsTablesTD", "Insert a table data cell."},
    {"TagsTablesCAPTION", "Insert the caption of a table."},
    {"TagsTablesTHEAD", "Group the header rows of a table."},
    {"TagsTablesTBODY", "Group the body rows of a table."},
    {"TagsTablesTFOOT", "Group the footer rows of a table."},
    {"TagsTextACRONYM", "Mark an acronym."},
    {"TagsTextBIG", "Render text in a larger font."},
    {"TagsTextBLINK", "Blink or flash text (Netscape specific)."},
    {"TagsTextCITE", "Mark a citation or a reference to a source."},
    {"TagsTextCODE", "Mark a fragment of computer code."},
    {"TagsTextDEL", "Mark text deleted from the document."},
    {"TagsTextDFN", "Mark the defining instance of a term."},
    {"TagsTextEM", "Emphasize text."},
    {"TagsTextINS", "Mark text inserted into the document."},
    {"TagsTextKBD", "Mark text that the user enters."},
    {"TagsTextQ", "Mark a short inline quotation."},
    {"TagsTextS", "Deprecated in HTML 4.01. Render strike-through text."},
    {"TagsTextSAMP", "Mark sample output of a program."},
    {"TagsTextSMALL", "Render text in a smaller font."},
    {"TagsTextSTRIKE", "Deprecated in HTML 4.01. Render strike-through text."},
    {"TagsTextSTRONG", "Emphasize text strongly."},
    {"TagsTextSUB", "Render text as subscript."},
    {"TagsTextTT", "Render teletype or monospaced text."},
    {"TagsTextVAR", "Mark a variable or a program argument."},
    {"TagsTextSUP", "Render text as superscript."},
    {"TagsTextFONT", "Deprecated in HTML 4.01. Change font."},
    {"TagsColor", "Insert a color value chosen in the color dialog."},
    {"TagsDateTimeDate", "Insert today's date."},
    {"TagsDateTimeTime", "Insert the time."},
    {"TagsDateTimeDateTime", "Insert the date, then the time."},
    {"TagsDateTimeTimeDate", "Insert the time, then the date."},
    {"TagsEntitiesSpace", "Insert a non-breaking space."},
    {"TagsEntitiesDoubleQuote", "Insert a double quote character."},
    {"TagsEntitiesLessThan", "Insert a less-than sign."},
    {"TagsEntitiesGreaterThan", "Insert a greater-than sign."},
    {"TagsEntitiesAmpersand", "Insert an ampersand."},
    {"TagsEntitiesCopyright", "Insert a copyright sign."},
    {"TagsEntitiesTrademark", "Insert a trademark sign."},
    {"OptionsTagInserterEdit", "Edit the configuration file to make your own changes to the Tag Inserter."},
    {"OptionsTagInserterReload", "Delete the Tag Inserter and recreate it to reread its configuration."},
};
// clang-format on

} // namespace

// Two passes whose order matters: the first sets the table's texts on the named actions, the
// second copies tips onto the actions whose row names another action in its same field. The second
// pass reads target->statusTip(), so it must come after the first, or a repeating item would find
// its command still without the table's hint.
void TQuorinQEForm::SetMenuHints() {
    // A table name with no action in the set is skipped, so one absent item leaves the others'
    // hints untouched.
    for (const Hint& h : kHints) {
        QAction* a = actions->action(QString::fromLatin1(h.name));
        if (!a) continue;
        // The text is rebuilt from the table each call and then replaces the tip, so calling this
        // again gives the same hints rather than appending the keys twice. For example, TagsBold
        // with the shortcut Ctrl+B gets "Render bold text. (Ctrl+B)", in the platform's native key
        // text. The prefix test compares only the first four characters, so the Options entries
        // never get their keys added, even when they have a shortcut.
        QString hint = QString::fromLatin1(h.text);
        // A Tags item's hint names its keys.
        if (!a->shortcut().isEmpty() && qstrncmp(h.name, "Tags", 4) == 0)
            hint += QStringLiteral(" (") + a->shortcut().toString(QKeySequence::NativeText) + u')';
        // setStatusTip overwrites whatever tip the action already had, including one set by the
        // action table.
        a->setStatusTip(hint);
    }
    // A button or pop-up item that repeats a menu command shows that command's hint.
    for (const QString& name : actions->Names()) {
        // Only rows whose same field names another command take part; a missing row or a null name
        // is skipped.
        const ActionRow* s = actions->row(name);
        if (!s || !s->same) continue;
        QAction* a = actions->action(name);
        // The target is looked up by the row's same name, converted from Latin-1 just as the
        // table's names are.
        QAction* target = actions->action(QString::fromLatin1(s->same));
        // The tip is copied only when both actions exist and the target's tip is not empty;
        // otherwise the item keeps its own tip. This is a single pass in Names() order, so in a
        // chain where A repeats B and B repeats C, A gets C's hint only if B was handled before A;
        // otherwise A gets B's tip from the table, or nothing.
        if (a && target && !target->statusTip().isEmpty()) a->setStatusTip(target->statusTip());
    }
}
