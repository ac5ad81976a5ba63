// Major changes: a tool or a large edit makes a new version of a document that becomes the open document,
// while the old version is kept as its undo copy (three deep); undoing restores the old version and keeps
// the newer one as its redo copy.
#include "fileinfoclass.h"

#include "EditDocument.h"
#include "fileinfoextraclass.h"

namespace {

// A copy of a web record's request and response, without the transfer's client or window.
std::unique_ptr<fileinfoextraclass> copyWebData(const fileinfoextraclass& source)
{
    auto copy = std::make_unique<fileinfoextraclass>();
    copy->Assign(source);
    copy->charset = source.charset;
    copy->tabparams = nullptr;
    return copy;
}

}  // namespace

int fileinfoclass::TakeStateFrom(fileinfoclass* older, int32_t flags)
{
    if (!older)
        return -2;
    forcedfiletype = older->forcedfiletype;
    codepage = older->codepage;
    bom = older->bom;
    copyfilename = older->copyfilename;
    if (editdocument && older->editdocument) {
        editdocument->setColorScheme(older->editdocument->colorSchemeName());
        editdocument->setSyntaxScheme(older->editdocument->syntaxSchemeName());
    }
    filename = older->filename;
    hasfilename = older->hasfilename;
    filetime = older->filetime;
    filetimevalid = older->filetimevalid;
    filetype = older->filetype;
    docflags = older->docflags;
    stateflags = older->stateflags;
    messagelinecount = older->messagelinecount;
    filesize = older->filesize;
    resultslist = older->resultslist;
    sortorder = older->sortorder;
    modifiedatsave = older->modifiedatsave;
    loadcodepage = older->loadcodepage;
    loadbom = older->loadbom;
    resultspages = older->resultspages;
    resultflags = older->resultflags;
    // A document opened from the web has no other name than its address: the new version keeps a copy of
    // the record, so its caption, reload and base address still work, and the older version (now the undo
    // copy) keeps its own for when the change is undone.
    webdata = older->webdata ? copyWebData(*older->webdata) : nullptr;
    currentmessage = nullptr;
    undocopy.reset();
    redocopy.reset();
    if (!(flags & 4))
        filearray = older->filearray;
    if (flags & 2) {
        ClearResults(1);
    } else {
        resulthandle = older->resulthandle;
        older->ClearResults(9);
    }
    if (messages)
        messages->clear(true);
    messagesloaded = 0;  // read again from the handle taken over
    return 0;
}

void fileinfoclass::SetUndoCopy(fileinfoclass* older, const char16_t* description)
{
    if (!older || older == this)
        return;
    if (undocopy.get() != older)
        undocopy.reset(older);
    filearray = older->filearray;
    older->filearray = nullptr;
    if (older->redocopy.get() == this)
        (void)older->redocopy.release();  // this version now owns the older one, not the other way round
    if (description) {
        older->changedescription.setString(description);
        changedescription.setString(u"");
    } else if (!changedescription.isEmpty()) {
        older->changedescription = changedescription;
        changedescription.setString(u"");
    }
    // Three undo copies at most: the third one lets go of everything older.
    fileinfoclass* copy = undocopy.get();
    for (int depth = 1; copy && depth < 3; ++depth)
        copy = copy->undocopy.get();
    if (copy)
        copy->FreeMajorChangeCopies();
}

void fileinfoclass::SetRedoCopy(fileinfoclass* current)
{
    if (!current || current == this)
        return;
    if (redocopy.get() != current)
        redocopy.reset(current);
    filearray = current->filearray;
    current->filearray = nullptr;
    if (current->undocopy.get() == this)
        (void)current->undocopy.release();  // the restored version owns the newer one now
    if (!changedescription.isEmpty()) {
        current->changedescription = changedescription;
        changedescription.setString(u"");
    }
}

void fileinfoclass::FreeMajorChangeCopies()
{
    undocopy.reset();
    redocopy.reset();
}

void FreeAllMajorChangeCopies(PointerArrayManagerW* list)
{
    if (!list)
        return;
    for (uint32_t i = 0; i < list->slotsInUse(); ++i)
        if (fileinfoclass* document = list->item<fileinfoclass>(int32_t(i)))
            document->FreeMajorChangeCopies();
}
