// The node tree and its recursive reader; see KvexNodeClassW.h.
#include "KvexNodeClassW.h"

#include "Exception.h"
#include "FileStoreW.h"
#include "WideText.h"

#include <new>
#include <string>

namespace {

// Error identifiers recorded in a node's errors; the readers' return values tell the caller
// separately how reading stopped: 0 a node was read, 1 an end tag is next, 2 the text is used up,
// other values a failure.
constexpr int32_t kErrMissingCommentEnd = 2004120900;
constexpr int32_t kErrMissingCdataEnd = 2004120901;
constexpr int32_t kErrMissingCloseAfterSlash = 2004120703;
constexpr int32_t kErrMissingEquals = 2004120705;
constexpr int32_t kErrEndTagNoLt = 2002071600;
constexpr int32_t kErrEndTagNoSlash = 2002071601;
constexpr int32_t kErrMisplacedEndTag = 2002071602;
constexpr int32_t kErrEndTagNoGt = 2002071603;
constexpr int32_t kErrEndOfFile = 2004120704;
constexpr int32_t kErrChildFailed = 2002071604;
constexpr int32_t kErrLoadingChild = 2004120702;

bool Equal(const char16_t *a, const char16_t *b)
{
    return platform::compareWide(a, b) == 0;
}

void AppendQuoted(StrStoreW &text, const char16_t *value)
{
    // A null value is written as an empty pair of quotes, so a message stays readable for a
    // nameless node.
    text.appendCharacter(u'"');
    text.appendString(value ? value : u"");
    text.appendCharacter(u'"');
}

void AppendLine(StrStoreW &text, const FileStoreW &store)
{
    text.appendString(u" near/on line ");
    // The cursor's line is taken when the message is built, after the offending token has been
    // read.
    text.appendInteger(store.cursor.line);
}

// One node at the cursor; depth counts the elements around it.
int32_t ReadNode(KvexNodeClassW *node, FileStoreW *store, int loadFlags, int32_t depth);
// Declared ahead because ReadNode hands a node to it under kLoadAsChildren.
int32_t ReadChildren(KvexNodeClassW *node, FileStoreW *store, int loadFlags, int32_t depth);

// Comments and CDATA: the text between the markers, on one line into textcontent, else into fscontent.
int32_t ReadDelimited(KvexNodeClassW *node, FileStoreW *store, const char16_t *open, const char16_t *close,
                      int32_t nodeFlag, int32_t errorCode, const char16_t *message, int32_t result)
{
    // Steps past the opening marker, which ReadNode matched without moving.
    store->matchText(open, FileStoreW::kMoveAfterMatch);
    node->flags |= nodeFlag;
    // The reader searches after the cursor's character; standing on the opening marker's last character
    // keeps the first character of the text (and finds a closing marker that follows at once).
    const SpecificLocationW afterOpen = store->cursor;
    store->cursor.column = afterOpen.column - 1;
    // A closing marker on the same line selects the one-line form: the text goes into textcontent
    // and the node becomes kText.
    if (store->findTextInLine(close, FileStoreW::kReaderRequired)) {
        node->CheckPointer(KvexNodeClassW::kPartTextContent);
        store->readToText(node->textcontent.get(), close, FileStoreW::kReaderRequired);
        node->kind = KvexNodeClassW::kText;
        return 0;
    }
    // Otherwise the cursor returns to just after the opening marker and the text is read across
    // lines into fscontent; a closing marker that is never found records errorCode and returns
    // result (-8 for comments, -9 for CDATA).
    store->cursor = afterOpen;
    node->CheckPointer(KvexNodeClassW::kPartFsContent);
    node->kind = KvexNodeClassW::kLinesText;
    if (store->readToTextAsLines(node->fscontent.get(), close, FileStoreW::kReaderRequired) != 0) {
        node->errors.setError(errorCode, message);
        return result;
    }
    return 0;
}

bool AtEndOfText(FileStoreW *store)
{
    // Moves the cursor past white space and treats a nonzero result as the end of the text, so the
    // next readToken starts on a token.
    return store->skipWhiteSpace() != 0;
}

void RecordEndOfFile(KvexNodeClassW *node)
{
    StrStoreW message(u"LoadNodeTree(): ran into end of file before closing tag for ");
    AppendQuoted(message, node->elementName());
    message.appendCharacter(u'.');
    node->errors.setError(kErrEndOfFile, message.getString());
}

int32_t ReadEndTag(KvexNodeClassW *node, FileStoreW *store)
{
    // Reads the four tokens '<', '/', name and '>' in order; a mismatch is recorded but reading
    // goes on, so the whole end tag is consumed either way.
    StrStoreExW token;
    store->readToken(&token);
    if (!Equal(token.getString(), u"<"))
        node->errors.setError(kErrEndTagNoLt, u"LoadNodeTree(): '<' for closing tag not found where expected");
    store->readToken(&token);
    if (!Equal(token.getString(), u"/"))
        node->errors.setError(kErrEndTagNoSlash,
                              u"LoadNodeTree(): '/' for closing tag not found where expected");
    store->readToken(&token);
    // The name must be this node's own: in <a><b></a> the b node reads '</a>' and reports a
    // misplaced end tag for "a", saying the one for "b" should come first.
    if (!Equal(token.getString(), node->elementName())) {
        StrStoreW message(u"LoadNodeTree(): found misplaced end tag for ");
        AppendQuoted(message, token.getString());
        AppendLine(message, *store);
        message.appendString(u" - end tag for ");
        AppendQuoted(message, node->elementName());
        message.appendString(u" should come first");
        node->errors.setError(kErrMisplacedEndTag, message.getString());
    }
    store->readToken(&token);
    if (!Equal(token.getString(), u">"))
        node->errors.setError(kErrEndTagNoGt, u"LoadNodeTree(): '>' for closing tag not found where expected");
    // Any error already on the node, not only one from this tag, makes the result -3.
    return node->errors.hasError ? -3 : 0;
}

int32_t ReadContent(KvexNodeClassW *node, FileStoreW *store, int loadFlags, int32_t depth)
{
    // Each nested element adds one to depth, so the recursion stops at kMaxNodeDepth levels with
    // the depth error.
    if (depth >= kMaxNodeDepth) {
        StrStoreW message(u"LoadNodeTree(): elements nested deeper than ");
        message.appendInteger(kMaxNodeDepth);
        message.appendString(u" levels in ");
        AppendQuoted(message, node->elementName());
        AppendLine(message, *store);
        node->errors.setError(kErrNestedTooDeep, message.getString());
        return kLoadNestedTooDeep;
    }
    // Children are read from where the cursor stands: without the restart and all-children flags, which
    // only the first node of a text may use.
    const int childFlags = loadFlags & ~(kLoadSkipProlog | kLoadAsChildren);
    for (;;) {
        // Each child is read into its own node and attached only when complete; dropped and failed
        // children are freed when the unique_ptr leaves scope.
        auto child = std::make_unique<KvexNodeClassW>();
        const int32_t r = ReadNode(child.get(), store, childFlags, depth + 1);
        if (r == 0) {
            // kDropped comes from text read under kLoadDropText; such a node is discarded and
            // reading goes on.
            if (child->kind == KvexNodeClassW::kDropped)
                continue;
            // The children array is made for the first kept child, so a node without children
            // keeps a null array.
            node->CheckPointer(KvexNodeClassW::kPartChildren);
            child->parent = node;
            node->children->addItem(child.release());
            continue;
        }
        // 2 means the text ended inside this element: the child's errors are copied up and the
        // missing closing tag is reported with -6.
        if (r == 2) {
            node->errors.addErrorFrom(child->errors);
            RecordEndOfFile(node);
            return -6;
        }
        // A failing child passes its errors up and makes this node fail with -2; only the depth
        // code passes through unchanged, so the top caller can tell it apart.
        if (r < 0) {
            node->errors.addErrorFrom(child->errors);
            node->errors.setError(kErrChildFailed, u"LoadNodeTree(): failed for a child node");
            return r == kLoadNestedTooDeep ? kLoadNestedTooDeep : -2;
        }
        // What is left is 1: the child stood on '<' followed by '/', so the end tag closing this
        // node is read next.
        return ReadEndTag(node, store);
    }
}

int32_t ReadElement(KvexNodeClassW *node, FileStoreW *store, int loadFlags, int32_t depth)
{
    StrStoreExW token;
    // ReadNode saw '<' at the cursor; that token is discarded and the next one is the element
    // name.
    store->readToken(&token);  // "<"
    store->readToken(&token);
    // The name is stored as the first attribute, without a value; AddAttribute makes it the node's
    // name and marks the node as an element.
    node->AddAttribute(token, nullptr, KvexNodeClassW::kNoValue);
    for (;;) {
        // Each pass first skips white space and stops with -6 at the end of the text, since the
        // tag is still open.
        if (AtEndOfText(store)) {
            RecordEndOfFile(node);
            return -6;
        }
        store->readToken(&token);
        const char16_t *t = token.getString();
        // '/' starts a self-closing tag: the node has no content and the result is 0 even when the
        // '>' after it is missing, which is only recorded.
        if (Equal(t, u"/")) {
            if (AtEndOfText(store)) {
                RecordEndOfFile(node);
                return -6;
            }
            store->readToken(&token);
            if (!Equal(token.getString(), u">")) {
                StrStoreW message(u"LoadNodeTree(): missing '>' after '/'");
                AppendLine(message, *store);
                node->errors.setError(kErrMissingCloseAfterSlash, message.getString());
            }
            return 0;
        }
        // '>' ends the start tag; the content follows, down to this element's end tag.
        if (Equal(t, u">"))
            return ReadContent(node, store, loadFlags, depth);
        // The attribute name is copied out because token is reused by the next readToken.
        StrStoreExW attribute;
        attribute.setString(t, token.getStringLength());
        store->readToken(&token);
        // Anything but '=' after a name fails the element with -7, so a valueless attribute is not
        // accepted in a start tag.
        if (!Equal(token.getString(), u"=")) {
            StrStoreW message(u"LoadNodeTree(): missing '=' for attribute ");
            AppendQuoted(message, attribute.getString());
            message.appendString(u" for tag ");
            AppendQuoted(message, node->elementName());
            AppendLine(message, *store);
            node->errors.setError(kErrMissingEquals, message.getString());
            return -7;
        }
        store->readToken(&token);
        // Character references in the value are decoded before it is stored.
        token.decodeCharacterReferences();
        node->AddAttribute(attribute, token.getString());
    }
}

int32_t ReadText(KvexNodeClassW *node, FileStoreW *store, int loadFlags)
{
    // With kLoadDropText the text is still read, so the cursor moves past it, but nothing is kept.
    const bool drop = (loadFlags & kLoadDropText) != 0;
    // A '<' later on the current line selects the one-line form, read into textcontent.
    if (store->findCharInLine(u'<', FileStoreW::kReaderRequired)) {
        StrStoreExW dropped;
        StrStoreExW *target = &dropped;
        if (!drop) {
            node->CheckPointer(KvexNodeClassW::kPartTextContent);
            target = node->textcontent.get();
        }
        store->readToChar(target, u'<', FileStoreW::kReaderRequired);
        if (!drop)
            target->decodeCharacterReferences();
        node->kind = drop ? KvexNodeClassW::kDropped : KvexNodeClassW::kText;
        return 0;
    }
    // Without a '<' on the line the text spans lines and goes into fscontent, with all references
    // decoded; when dropping, the target stays null.
    FileStoreW *target = nullptr;
    if (!drop) {
        node->CheckPointer(KvexNodeClassW::kPartFsContent);
        target = node->fscontent.get();
    }
    store->readToCharAsLines(target, u'<', FileStoreW::kReaderRequired | FileStoreW::kDecodeAllReferences);
    node->kind = drop ? KvexNodeClassW::kDropped : KvexNodeClassW::kLinesText;
    return 0;
}

int32_t ReadNode(KvexNodeClassW *node, FileStoreW *store, int loadFlags, int32_t depth)
{
    if (!node)
        return -1;
    // With kLoadAsChildren the node is a container and every node of the text is added under it.
    if (loadFlags & kLoadAsChildren)
        return ReadChildren(node, store, loadFlags, depth);
    // Old errors are cleared so the node's errors reflect this read only.
    node->errors = ErrorStoreW();
    if (!store)
        return -1;
    // Only the first node of a text restarts at its beginning; an XML declaration there must close
    // on its own line, else -4, and is read and thrown away.
    if (loadFlags & kLoadSkipProlog) {
        store->cursor.init();
        store->skipWhiteSpace();
        if (store->matchText(u"<?xml", 0)) {
            if (!store->findTextInLine(u"?>", FileStoreW::kReaderRequired))
                return -4;
            StrStoreExW declaration;
            store->readToText(&declaration, u"?>", FileStoreW::kReaderRequired);
            store->skipWhiteSpace();
        }
    }
    if (store->isAtEnd())
        return 2;
    // The markers are tested without moving; ReadDelimited steps past them.
    if (store->matchText(u"<!--", 0))
        return ReadDelimited(node, store, u"<!--", u"-->", KvexNodeClassW::kComment, kErrMissingCommentEnd,
                             u"LoadNodeTree(): missing '-->' after '<!--'", -8);
    if (store->matchText(u"<![CDATA[", 0))
        return ReadDelimited(node, store, u"<![CDATA[", u"]]>", KvexNodeClassW::kCdata, kErrMissingCdataEnd,
                             u"LoadNodeTree(): missing ']]>' after '<![CDATA['", -9);
    // peekNextChar leaves the cursor on '<', so the enclosing element's ReadEndTag reads the end
    // tag in full.
    if (store->getCursorChar() == u'<') {
        if (store->peekNextChar(FileStoreW::kSkipWhiteSpaceFirst) == u'/')
            return 1;
        return ReadElement(node, store, loadFlags, depth);
    }
    // Anything else is text up to the next '<'.
    return ReadText(node, store, loadFlags);
}

int32_t ReadChildren(KvexNodeClassW *node, FileStoreW *store, int loadFlags, int32_t depth)
{
    // Clearing kLoadAsChildren keeps the ReadNode calls below from coming back here.
    loadFlags &= ~kLoadAsChildren;
    int32_t r = 0;
    for (;;) {
        // Each pass first adds an empty child and then reads into it, so the child sits last in
        // the array until it is checked.
        KvexNodeClassW *child = node->AddChild(nullptr);
        if (!child)
            return kLoadNodeCreateFailed;
        // Every top-level node is read at the same depth, since none of them encloses another.
        r = ReadNode(child, store, loadFlags, depth);
        // The prolog is skipped only before the first child; the later ones continue from the
        // cursor.
        loadFlags &= ~kLoadSkipProlog;
        const bool dropped = child->kind == KvexNodeClassW::kDropped;
        // An error, or a stray end tag (1) at this level, is recorded on the container together
        // with the child's errors.
        if (r < 0 || r == 1) {
            node->errors = child->errors;
            node->errors.setError(kErrLoadingChild, u"LoadNodeTreeAsChildren(): error loading child");
        }
        // The child just added is last, so removing the last item removes it when reading failed,
        // ended or gave dropped text.
        if (r != 0 || dropped)
            node->children->removeAt(int32_t(node->children->count) - 1, true);
        // Any nonzero result ends the loop; 2 is the result once the whole text is read.
        if (r != 0)
            return r;
    }
}

}  // namespace

KvexNodeClassW::KvexNodeClassW() = default;

KvexNodeClassW::~KvexNodeClassW() = default;

void KvexNodeClassW::CheckPointer(int part)
{
    // The fscontent case sets no name, so this default names it in the error message.
    const char *what = "fscontent";
    try {
        switch (part) {
        case kPartFsContent:
            if (!fscontent)
                fscontent = std::make_unique<FileStoreW>();
            return;
        case kPartAttributes:
            what = "nodeattributes";
            if (!nodeattributes) {
                nodeattributes = std::make_unique<PointerArrayManagerW>();
                // Each array gets the deleter for its item type, so its items are deleted as the
                // right type.
                nodeattributes->itemDeleter = DeleteAttributeItem;
            }
            return;
        case kPartChildren:
            what = "children";
            if (!children) {
                children = std::make_unique<PointerArrayManagerW>();
                children->itemDeleter = DeleteNodeItem;
            }
            return;
        case kPartTextContent:
            what = "textcontent";
            if (!textcontent)
                textcontent = std::make_unique<StrStoreExW>();
            return;
        default:
            return;
        }
    } catch (const std::bad_alloc &) {
        // A failed allocation becomes an Exception naming the part.
        throw Exception(std::string("KvexNodeClassW::CheckPointer(): failed to create new ") + what +
                        " PointerArrayManagerW object");
    }
}

StrStoreExW *KvexNodeClassW::AddAttribute(const char16_t *attributeName, const char16_t *value, int addFlags)
{
    StrStoreExW entry;
    entry.setString(attributeName);
    return AddAttribute(entry, value, addFlags);
}

StrStoreExW *KvexNodeClassW::AddAttribute(const StrStoreExW &attributeName, const char16_t *value, int addFlags)
{
    CheckPointer(kPartAttributes);
    auto entry = std::make_unique<StrStoreExW>();
    // Each attribute is one store: its text is the name, list slot 0 holds the value, and int slot
    // 0 is 1 for a valueless attribute, else 0.
    entry->setString(attributeName.getString(), attributeName.getStringLength());
    entry->createIntList();
    const bool noValue = (addFlags & kNoValue) != 0;
    entry->intlist->setAt(0, noValue ? 1 : 0, true, 0);
    if (!noValue)
        entry->setListString(0, value ? value : u"");
    StrStoreExW *stored = entry.get();
    nodeattributes->addItem(entry.release());
    // The first attribute added becomes the node's name; name points into nodeattributes, so it
    // lives only as long as that array.
    if (!name)
        name = stored;
    // Adding any attribute, the name included, makes the node an element.
    kind = kElement;
    isElement = 1;
    return stored;
}

StrStoreExW *KvexNodeClassW::AddIntegerAttribute(const char16_t *attributeName, int32_t value, int addFlags)
{
    StrStoreW number;
    number.appendInteger(value);
    // kNoValue is cleared so the number is always stored: 42 becomes the value "42".
    return AddAttribute(attributeName, number.getString(), addFlags & ~kNoValue);
}

KvexNodeClassW *KvexNodeClassW::childAt(int32_t index) const
{
    // Null for a node without children or for an index outside 0 to count - 1.
    if (!children || index < 0 || uint32_t(index) >= children->count)
        return nullptr;
    return static_cast<KvexNodeClassW *>(children->items[index]);
}

KvexNodeClassW *KvexNodeClassW::AddChild(const char16_t *childName, int addFlags)
{
    // With kReuseChild and a name, the first element child of that name is returned instead of a
    // new one.
    if ((addFlags & kReuseChild) && childName)
        if (KvexNodeClassW *existing = FindChild(childName))
            return existing;
    CheckPointer(kPartChildren);
    auto child = std::make_unique<KvexNodeClassW>();
    // A null name leaves the child nameless, as ReadChildren needs before it reads the child's
    // content.
    if (childName)
        child->AddAttribute(childName, nullptr, kNoValue);
    child->parent = this;
    KvexNodeClassW *stored = child.get();
    children->addItem(child.release());
    return stored;
}

KvexNodeClassW *KvexNodeClassW::FindChild(const char16_t *childName) const
{
    if (!childName)
        return nullptr;
    // Only element children with a name take part; the first match wins.
    for (int32_t i = 0; i < childCount(); ++i) {
        KvexNodeClassW *child = childAt(i);
        if (child && child->isElement && child->name && Equal(child->name->getString(), childName))
            return child;
    }
    return nullptr;
}

StrStoreExW *KvexNodeClassW::FindAttribute(const char16_t *attributeName, int findFlags) const
{
    // A null or empty attribute name, or a node without attributes, finds nothing.
    if (!attributeName || !*attributeName || !nodeattributes)
        return nullptr;
    // kSkipName starts at slot 1, past the first attribute, which holds the element name for a
    // node read by ReadElement or made by AddChild with a name.
    for (uint32_t i = (findFlags & kSkipName) ? 1 : 0; i < nodeattributes->count; ++i) {
        auto *entry = static_cast<StrStoreExW *>(nodeattributes->items[i]);
        if (!entry)
            continue;
        const bool same = (findFlags & kNoCase) ? platform::compareWideNoCase(entry->getString(), attributeName) == 0
                                                : Equal(entry->getString(), attributeName);
        if (same)
            return entry;
    }
    return nullptr;
}

const char16_t *KvexNodeClassW::GetAttributeValue(const char16_t *attributeName, int findFlags) const
{
    const StrStoreExW *entry = FindAttribute(attributeName, findFlags & (kSkipName | kNoCase));
    // A valueless attribute (int slot 0 equal to 1) gives null, as a missing one does; only
    // kSkipName and kNoCase are passed to the search.
    if (!entry || (entry->intlist && entry->intlist->count > 0 && (*entry->intlist)[0] == 1))
        return nullptr;
    const char16_t *value = entry->getListString(0);
    if (!value)
        return nullptr;
    // kDigitsOnly accepts only a nonempty run of digits: "12" is returned, while "" and "1a" give
    // null.
    if (findFlags & kDigitsOnly) {
        if (!*value)
            return nullptr;
        for (const char16_t *p = value; *p; ++p)
            if (!platform::isWideDigit(*p))
                return nullptr;
    }
    return value;
}

void KvexNodeClassW::Reset(int resetFlags)
{
    if (resetFlags == 0)
        resetFlags = kResetFree;
    // The parts are owned by smart pointers, so "setting them to none" always frees them: no flag can leak
    // a populated node's parts.
    children.reset();
    fscontent.reset();
    textcontent.reset();
    nodeattributes.reset();
    // name pointed into the freed attributes, so it is cleared with them.
    name = nullptr;
    // Only kResetInit or kResetAll also clear the kind, flags and errors; the parent link survives
    // when kResetKeepParent is set as well.
    if (resetFlags & (kResetInit | kResetAll)) {
        kind = kNone;
        flags = 0;
        isElement = 0;
        reserved = 0;
        errors = ErrorStoreW();
        if (!(resetFlags & kResetKeepParent))
            parent = nullptr;
    }
}

// Deleter that CheckPointer installs on children arrays; each item must be a KvexNodeClassW.
bool DeleteNodeItem(void *item)
{
    delete static_cast<KvexNodeClassW *>(item);
    return true;
}

// Deleter that CheckPointer installs on attribute arrays; each item must be a StrStoreExW.
bool DeleteAttributeItem(void *item)
{
    delete static_cast<StrStoreExW *>(item);
    return true;
}

int32_t LoadNodeTree(KvexNodeClassW *node, FileStoreW *store, int loadFlags)
{
    // The tree starts at depth 0; loadFlags decide whether the prolog is skipped and whether nodes
    // are added as children.
    return ReadNode(node, store, loadFlags, 0);
}

int32_t LoadNodeTreeAsChildren(KvexNodeClassW *node, FileStoreW *store, int loadFlags)
{
    // The null check is needed here because ReadChildren uses the node at once, without ReadNode's
    // check.
    if (!node)
        return -1;
    return ReadChildren(node, store, loadFlags, 0);
}

int32_t LoadNodeTreeFromFile(KvexNodeClassW *node, const char16_t *fileName, int loadFlags)
{
    if (!node)
        return -1;
    FileStoreW store;
    // Loads with code page -1 and kHonourXmlEncoding, so an XML declaration naming utf-8 selects
    // UTF-8; only a result of exactly 1 counts as loaded.
    if (store.loadFileEx(fileName, "rb", -1, FileStoreW::kHonourXmlEncoding) != 1) {
        // The loader's reason goes with the node, so the caller can say why the file could not be read.
        node->errors = ErrorStoreW();
        node->errors.addErrorFrom(store.error);
        return kLoadFileFailed;
    }
    // kLoadSkipProlog is always added, so reading starts at the file's beginning, past any XML
    // declaration.
    return LoadNodeTree(node, &store, loadFlags | kLoadSkipProlog);
}
