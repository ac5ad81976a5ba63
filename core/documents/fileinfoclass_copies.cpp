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

// `self` keeps `other` in `slot` (what the slot held before is deleted) and takes over its place in the
// document list; when `other` held `self` through `back`, it lets go, so ownership only points one way.
void keepVersion(fileinfoclass& self, std::unique_ptr<fileinfoclass>& slot, fileinfoclass* other,
                 std::unique_ptr<fileinfoclass> fileinfoclass::*back)
{
    if (slot.get() != other)
        slot.reset(other);
    self.filearray = other->filearray;
    other->filearray = nullptr;
    if ((other->*back).get() == &self)
        (void)(other->*back).release();
}

// A non-empty change description moves from one version to the other.
void moveDescription(StrStoreW& from, StrStoreW& to)
{
    if (!from.isEmpty()) {
        to = from;
        from.setString(u"");
    }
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
    copyencoding = older->copyencoding;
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
        ClearResults(clearflag::Results);
    } else {
        resulthandle = older->resulthandle;
        older->ClearResults(clearflag::Results | clearflag::KeepHandle);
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
    keepVersion(*this, undocopy, older, &fileinfoclass::redocopy);
    if (description) {
        older->changedescription.setString(description);
        changedescription.setString(u"");
    } else {
        moveDescription(changedescription, older->changedescription);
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
    keepVersion(*this, redocopy, current, &fileinfoclass::undocopy);
    moveDescription(changedescription, current->changedescription);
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
