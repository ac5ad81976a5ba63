// The start-up tips (the tip window with the built-in tips) and the window's one-time notices.
#include "QuorinQEForm.h"

#include "Options.h"
#include "tipform.h"

namespace {

// Each tip ends with a line feed; two paragraphs are parted by an empty line. The table ends with an
// empty text. (The full-screen and split-view keys are the ones the View menu gives them.)
const char16_t* const kStartupTips[] = {
    u"You can reorder document tabs. Just drag and drop them with the mouse.\n",
    u"The Message Window (View->Windows->Message) contains the full text of the currently selected validator "
    u"message. The Message Window can be undocked as well as moved and docked somewhere else.\n\nOne good docked "
    u"location is between the editor and Results Window. Another good docked location is in the lower right "
    u"corner (the default).\n",
    u"In the editor, press Ctrl+M to jump to the matching tag. For example, pressing Ctrl+M when the cursor is in "
    u"a \"table\" start tag will move the cursor to the corresponding end tag.\n",
    u"In the editor, press Shift+Ctrl+# (# is a number 0-9) to set a bookmark and Ctrl+# to go to a bookmark. "
    u"This is a very useful and time-saving feature.\n",
    u"The 'Quick Lowercase Tags' tool in the Tools menu can quickly convert all tags and attributes to lowercase. "
    u"The 'Quick Quote Attribute Values' tool can make sure that all attribute values are enclosed in single or "
    u"double quotation marks.\n",
    u"Tagsmith is extremely configurable. There are many options in 'Options->Validator Engine Options' that you "
    u"can change to customize the validation to your liking.\n",
    u"Press Ctrl+G to quickly go to a specific line and character location.\n",
    u"You can copy the validator messages to the clipboard and then paste them into another program. Simply "
    u"right-click in the Results Window and choose 'Copy Messages to Clipboard'. Using this feature, you can "
    u"paste the messages into an email and share the validation results with someone.\n",
    u"Need more screen real estate? Try editing in full screen mode. You can toggle full screen mode simply by "
    u"pressing F10.\n\nYou can also edit in split view. This lets you view or edit two different documents at the "
    u"same time (both are shown on the screen at the same time). You can toggle split view mode simply by "
    u"pressing F11.\n",
    u"Use the Tag Inserter to quickly insert tags or the CSS Inserter to quickly insert CSS properties. There's "
    u"also a JavaScript and a PHP Inserter. You can customize the User Inserter with your own tags, code, or any "
    u"text you want.\n",
    u"Want to ignore a section of HTML? Enclose it in \"quorinignore\" tags. Example: "
    u"<quorinignore>...ignore this...</quorinignore>.\n\nFor better compatibility with other syntax checkers and "
    u"validators, <!--quorinignore--> (case sensitive) can be used to simulate a <quorinignore> start tag and "
    u"<!--/quorinignore--> (case sensitive) can be used to simulate a </quorinignore> end tag.\n",
    u"Don't forget to occasionally check for updates to Tagsmith. Go to 'Help->Check for Updates'.\n",
    u"You can open files and documents by dragging them onto the editor from Windows Explorer.\n",
    u"You can download additional dictionaries as well as a dictionary editing utility from our website.\n",
    u"You can use Ctrl+Tab to go to the next document or Shift+Ctrl+Tab to go to the previous document.\n\nYou can "
    u"also hold down the 'Control' key and use the mouse buttons that are typically used to go backwards and "
    u"forwards in a web browser\n",
    u"You can middle-click on a document tab to close it.\n",
    u"",
};

} // namespace

// Each entry of the table becomes one string, and the empty text at its end is carried into the
// list as well, so whoever reads the list still finds the table's end there.
QStringList StartupTipsTable()
{
    // Filled in table order, so a tip's position in the list is the same as its position in
    // kStartupTips.
    QStringList table;
    // Every element of the array is converted, the empty one at the end too; the loop takes its
    // length from the array itself, so a tip added above the empty text is picked up without any
    // other change.
    for (const char16_t* tip : kStartupTips)
        table << QString::fromUtf16(tip);
    return table;
}

// Shows the tip window over the whole built-in list; no tip is selected here, which is why the
// last argument is null.
void TQuorinQEForm::ShowStartupTips(int flags)
{
    // Only a flags value of exactly 1 makes the second argument true; any other value, such as 0,
    // 2 or 3, gives false.
    ShowTipsWindow(StartupTipsTable(), flags == 1, nullptr);
}

// The one-time notice goes through the program-wide helper, together with the interface settings'
// tipflags and the caller's bit.
void TQuorinQEForm::ShowTipOnce(const QString& text, uint32_t bit)
{
    // With no program object (before start-up or after shutdown) nothing is shown and nothing is
    // recorded.
    if (theprogram)
        ::ShowTipOnce(text, theprogram->interfaceinfo->tipflags, bit, 0);
}
