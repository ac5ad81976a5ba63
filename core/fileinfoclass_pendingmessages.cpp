// Stand-ins for the three message operations the document's own code calls, until the message operations
// arrive in fileinfomessages.cpp (which then replaces this file). They keep the document sound: clearing
// drops the messages, the line marks and the results handle; loading reads the messages once.
#include "fileinfoclass.h"

#include "EditDocument.h"
#include "Htmlquick.h"
#include "msginfoclass.h"

int fileinfoclass::LoadMessages(int32_t flags)
{
    int result = 0;
    if (flags & 8) {
        if (resulthandle < 0)
            result = 4;
        else if (messages && messages->getCount() == 0)
            result = LoadMessagesFromResults(*messages, resulthandle, this);
        else
            result = 3;
    }
    return result;
}

int fileinfoclass::ClearResults(int32_t flags)
{
    if (flags & 1) {
        currentmessage = nullptr;
        if (messages) {
            messages->clear(true);
            PrepareMessageList(*messages);
        }
        if (editdocument)
            editdocument->clearLineMarks();
        if (resulthandle >= 0 && !(flags & 8) && engine::QuorinFreeHandle)
            engine::QuorinFreeHandle(resulthandle, 0);
        resulthandle = -1;
        docflags &= ~docflag::XhtmlDoctype;
    }
    return 0;
}

int fileinfoclass::UpdateLineMarks()
{
    return 0;
}
