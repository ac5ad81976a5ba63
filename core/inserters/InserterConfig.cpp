// Reading an inserter configuration file into its items: the file's node tree, its root element and one
// item per "tag" child, with the derived captions and hints. Nothing here writes the file: it is the
// user's own.
#include "inserterclass.h"

#include "FileStoreW.h"
#include "KvexNodeClassW.h"

#include <limits>

namespace {

// A text that the reader stopped in without saying why.
constexpr int32_t kIncompleteError = 2026121501;

// A number as the file holds it: optional blanks, an optional sign, then the leading digits; no digits
// reads as 0. Values beyond 32 bits are held at the nearest limit rather than wrapped.
int32_t ReadNumber(const char16_t* text) {
    if (!text) return 0;
    const char16_t* p = text;
    while (*p == u' ' || *p == u'\t') ++p;
    bool negative = false;
    if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
    int64_t value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + (*p - u'0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) break;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

StrStoreW Attribute(const KvexNodeClassW& node, const char16_t* name) {
    const char16_t* value = node.GetAttributeValue(name, KvexNodeClassW::kSkipName);
    return StrStoreW(std::u16string_view(value ? value : u""));
}

bool SameName(const char16_t* a, const char16_t* b) {
    return a && b && std::u16string_view(a) == std::u16string_view(b);
}

// Steps 2 to 4 of the reading, on a tree already read.
int ReadItems(std::unique_ptr<PointerArrayManagerW>& items, KvexNodeClassW& tree, ErrorStoreW* error) {
    if (!items) {
        items = std::make_unique<PointerArrayManagerW>(DeleteTiItem);
        if (!items) return -1;
    } else {
        if (!items->itemDeleter) items->itemDeleter = DeleteTiItem;
        items->clear(true);
    }
    const KvexNodeClassW* root = nullptr;
    for (int32_t i = 0; i < tree.childCount() && !root; ++i) {
        const KvexNodeClassW* child = tree.childAt(i);
        if (child && child->kind == KvexNodeClassW::kElement && SameName(child->elementName(), kInserterRootElement))
            root = child;
    }
    if (!root) {
        if (error)
            error->setErrorFormatted(kInserterNoRootError, u"can't find \"%s\" tag", kInserterRootElement);
        return -3;
    }
    (void)ReadNumber(root->GetAttributeValue(u"version", KvexNodeClassW::kSkipName)); // read, not used
    for (int32_t i = 0; i < root->childCount(); ++i) {
        const KvexNodeClassW* node = root->childAt(i);
        if (!node || node->kind != KvexNodeClassW::kElement || !SameName(node->elementName(), u"tag")) continue;
        auto item = std::make_unique<ticlass>();
        item->caption = Attribute(*node, u"caption");
        item->command = ReadNumber(node->GetAttributeValue(u"command", KvexNodeClassW::kSkipName));
        item->flags = ReadNumber(node->GetAttributeValue(u"flags", KvexNodeClassW::kSkipName));
        item->hint = Attribute(*node, u"hint");
        item->image = ReadNumber(node->GetAttributeValue(u"image", KvexNodeClassW::kSkipName));
        item->inserttext = Attribute(*node, u"inserttext");
        item->menu = Attribute(*node, u"menu");
        item->submenu = Attribute(*node, u"submenu");
        if (item->flags & tiflag::ImpliesKeepCase) item->flags |= tiflag::KeepCase;
        CompleteInserterItem(item.get(), 1);
        if (items->addItem(item.get()) >= 0) item.release();
    }
    items->unchanged = 1;
    return 0;
}

int ReadStore(std::unique_ptr<PointerArrayManagerW>& items, FileStoreW* store, const QString& path,
              ErrorStoreW* error) {
    if (error) *error = ErrorStoreW();
    KvexNodeClassW tree;
    int32_t result = 0;
    if (store) {
        result = LoadNodeTree(&tree, store, kLoadSkipProlog | kLoadAsChildren);
    } else {
        const std::u16string name = path.toStdU16String();
        result = LoadNodeTreeFromFile(&tree, name.c_str(), kLoadSkipProlog | kLoadAsChildren);
    }
    // 2 is a text read whole; anything else (a file that could not be read, a tag left open, an end tag
    // without its start) refuses the file, so a half-read file never gives half a menu.
    if (result != 2 || tree.errors.getHasError()) {
        if (error) {
            if (tree.errors.getHasError())
                error->addErrorFrom(tree.errors);
            else
                error->setErrorFormatted(kIncompleteError, u"the file could not be read whole (result %d)",
                                         nullptr, result);
        }
        return -2;
    }
    return ReadItems(items, tree, error);
}

} // namespace

bool DeleteTiItem(void* item) {
    delete static_cast<ticlass*>(item);
    return true;
}

int LoadInserterConfiguration(std::unique_ptr<PointerArrayManagerW>& items, const QString& path, ErrorStoreW* error,
                              int) {
    return ReadStore(items, nullptr, path, error);
}

int LoadInserterConfigurationText(std::unique_ptr<PointerArrayManagerW>& items, const QString& text,
                                  ErrorStoreW* error, int) {
    FileStoreW store;
    const std::u16string wide = text.toStdU16String();
    store.addText(wide.c_str(), 0);
    return ReadStore(items, &store, QString(), error);
}

const char16_t* DeriveItemCaption(ticlass* item, int flags) {
    if (!item || !(flags & 1)) return u"";
    if (item->flags & tiflag::Separator) {
        item->displaytext = StrStoreW(u"-");
    } else {
        QString text = item->inserttext.toQString();
        text.remove(u'\t');
        text.remove(u'\r');
        text.remove(QChar(8));
        item->displaytext = StrStoreW(text);
    }
    return item->displaytext.getString();
}

int CompleteInserterItem(ticlass* item, int flags) {
    if (!item || !(flags & 1)) return 0;
    const bool separator = item->flags & tiflag::Separator;
    if (separator)
        item->caption = StrStoreW(u"-");
    else if (item->caption.getStringLength() == 0)
        item->caption = StrStoreW(std::u16string_view(DeriveItemCaption(item, 1)));
    if (item->hint.getStringLength() == 0 && !separator) {
        QString hint = item->caption.toQString();
        hint.remove(u'|');
        item->hint = StrStoreW(hint);
    }
    return 0;
}
