// The element tree of the inserter configuration files and its reader for their small XML subset: an
// optional declaration, elements with quoted or word attribute values, text, comments and CDATA, with
// character references decoded. Errors name the line they were found on. It is not a general XML parser
// (no DTD, namespaces or entities beyond character references).
#pragma once

#include "ErrorStoreW.h"
#include "PointerArrayManagerW.h"
#include "StrStoreExW.h"

#include <cstdint>
#include <memory>

class FileStoreW;

class KvexNodeClassW {
public:
    // kind
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kText = 1;       // text held in textcontent
    static constexpr int32_t kLinesText = 2;  // text held in fscontent, one line per entry
    static constexpr int32_t kElement = 3;
    static constexpr int32_t kDropped = 4;    // text that was read and dropped
    // flags
    static constexpr int32_t kComment = 2;
    static constexpr int32_t kCdata = 4;
    // CheckPointer parts
    static constexpr int kPartFsContent = 1;
    static constexpr int kPartAttributes = 2;
    static constexpr int kPartChildren = 3;
    static constexpr int kPartTextContent = 4;
    // AddAttribute flags
    static constexpr int kNoValue = 1;
    // AddChild flags
    static constexpr int kReuseChild = 1;
    // FindAttribute / GetAttributeValue flags
    static constexpr int kSkipName = 1;
    static constexpr int kNoCase = 2;
    static constexpr int kDigitsOnly = 4;
    // Reset flags
    static constexpr int kResetInit = 1;
    static constexpr int kResetFree = 2;
    static constexpr int kResetAll = 4;
    static constexpr int kResetKeepParent = 8;

    KvexNodeClassW();
    ~KvexNodeClassW();
    KvexNodeClassW(const KvexNodeClassW &) = delete;
    KvexNodeClassW &operator=(const KvexNodeClassW &) = delete;

    // Creates a part on demand; throws Exception when it cannot be created.
    void CheckPointer(int part);

    // Appends an attribute (the first one becomes the element's name); returns the entry.
    StrStoreExW *AddAttribute(const char16_t *attributeName, const char16_t *value, int addFlags = 0);
    StrStoreExW *AddAttribute(const StrStoreExW &attributeName, const char16_t *value, int addFlags = 0);
    StrStoreExW *AddIntegerAttribute(const char16_t *attributeName, int32_t value, int addFlags = 0);
    KvexNodeClassW *AddChild(const char16_t *childName, int addFlags = 0);
    KvexNodeClassW *FindChild(const char16_t *childName) const;
    StrStoreExW *FindAttribute(const char16_t *attributeName, int findFlags = 0) const;
    const char16_t *GetAttributeValue(const char16_t *attributeName, int findFlags = 0) const;
    void Reset(int resetFlags);

    // Convenience for walkers: the element's name, or null for a text node.
    const char16_t *elementName() const { return name ? name->getString() : nullptr; }
    int32_t childCount() const { return children ? int32_t(children->count) : 0; }
    KvexNodeClassW *childAt(int32_t index) const;

    int32_t kind = kNone;
    int32_t flags = 0;
    std::unique_ptr<PointerArrayManagerW> children;
    std::unique_ptr<FileStoreW> fscontent;
    std::unique_ptr<StrStoreExW> textcontent;
    StrStoreExW *name = nullptr;  // entry 0 of nodeattributes
    std::unique_ptr<PointerArrayManagerW> nodeattributes;
    KvexNodeClassW *parent = nullptr;
    uint8_t isElement = 0;
    int32_t reserved = 0;
    ErrorStoreW errors;
};

bool DeleteNodeItem(void *item);
bool DeleteAttributeItem(void *item);

// Reader flags.
constexpr int kLoadSkipProlog = 1;    // skip leading white space and an XML declaration (first node only)
constexpr int kLoadAsChildren = 2;    // read all following nodes as children of the given node
constexpr int kLoadDropText = 4;      // drop text nodes

// Results beyond the documented ones.
constexpr int32_t kLoadNodeCreateFailed = -5;
constexpr int32_t kLoadNestedTooDeep = -10;  // elements nested deeper than kMaxNodeDepth
constexpr int32_t kLoadFileFailed = -100;
// Elements may nest this deep; the reader recurses once per level, so deeper input is refused rather
// than allowed to exhaust the stack.
constexpr int32_t kMaxNodeDepth = 1000;
constexpr int32_t kErrNestedTooDeep = 2026121500;

int32_t LoadNodeTree(KvexNodeClassW *node, FileStoreW *store, int loadFlags);
int32_t LoadNodeTreeAsChildren(KvexNodeClassW *node, FileStoreW *store, int loadFlags);
int32_t LoadNodeTreeFromFile(KvexNodeClassW *node, const char16_t *fileName, int loadFlags);
