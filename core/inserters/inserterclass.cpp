// The inserter records and their defaults.
#include "inserterclass.h"

#include <future>
#include <system_error>

#include "Options.h"

namespace {

// One row of the defaults table: the inserter's kind, its caption, its toolbar's object name, its
// settings key, its configuration file's default name, and the toolbar's initial top, left and
// width.
struct InserterDefault {
    int32_t kind;
    const char16_t* caption;
    const char16_t* toolbarname;
    const char16_t* key;
    const char16_t* file;
    int32_t top, left, width;
};

// In list order; the order is also the order of the View menu and the settings.
constexpr InserterDefault kInserters[] = {
    {inserterkind::Tag, u"Tag Inserter", u"TagInserterMenuSPX", u"TagInserter", u"taginsertercfg.txt", 100, 10, 300},
    {inserterkind::CSS, u"CSS Inserter", u"CSSInserterMenuSPX", u"CSSInserter", u"cssinsertercfg.txt", 150, 20, 300},
    {inserterkind::User, u"User Inserter", u"UserInserterMenuSPX", u"UserInserter", u"userinsertercfg.txt", 200, 30, 300},
    {inserterkind::JavaScript, u"JavaScript Inserter", u"JavaScriptInserterMenuSPX", u"JavaScriptInserter",
     u"javascriptinsertercfg.txt", 250, 40, 300},
    {inserterkind::PHP, u"PHP Inserter", u"PHPInserterMenuSPX", u"PHPInserter", u"phpinsertercfg.txt", 300, 50, 300},
};

} // namespace

// A configuration file being read on a thread of its own: the file it names and what the read gives.
struct inserterclass::ReadAhead {
    struct Result {
        int code = -2;
        std::unique_ptr<PointerArrayManagerW> items;
        ErrorStoreW error;
    };
    QString path;
    // get() blocks until the thread's read is done and can be called once, which is why
    // LoadConfiguration takes the whole ReadAhead out before using it.
    std::future<Result> result;
};

inserterclass::inserterclass() = default;
// A read still running is waited for: it writes only into its own result.
inserterclass::~inserterclass() = default;

// Returns false when items are already read or a toolbar exists. The path is copied into the
// thread's lambda, so the thread touches nothing of the inserter. Any earlier ReadAhead replaced
// at the end is destroyed, and that waits for its thread.
bool inserterclass::ReadConfigurationAhead() {
    if (items || toolbar) return false;
    auto ahead = std::make_unique<ReadAhead>();
    ahead->path = configfile.toQString();
    try {
        ahead->result = std::async(std::launch::async, [path = ahead->path] {
            ReadAhead::Result r;
            r.code = LoadInserterConfiguration(r.items, path, &r.error, 0);
            return r;
        });
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the build reads the file itself
    }
    readahead = std::move(ahead);
    return true;
}

// readahead is emptied whether or not its result is used. If items already exist or configfile
// changed since the read began, the result is thrown away (its destructor waits for the thread)
// and the file is read again; that read empties and refills any existing items.
int inserterclass::LoadConfiguration(ErrorStoreW& error) {
    // What was read ahead counts only once, and only for the file the inserter still names.
    std::unique_ptr<ReadAhead> ahead = std::move(readahead);
    if (ahead && !items && ahead->path == configfile.toQString()) {
        ReadAhead::Result r = ahead->result.get();
        items = std::move(r.items);
        error = r.error;
        return r.code;
    }
    return LoadInserterConfiguration(items, configfile.toQString(), &error, 0);
}

// Starts a read for each inserter whose kind bit is set in shown, skipping kinds of zero or less,
// and returns how many reads actually started.
int ReadShownInserterConfigurationsAhead(PointerArrayManagerW* list, uint32_t shown) {
    if (!list) return 0;
    int started = 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        auto* ins = static_cast<inserterclass*>(list->getItem(i));
        if (ins && ins->kind > 0 && (shown & uint32_t(ins->kind)) && ins->ReadConfigurationAhead()) ++started;
    }
    return started;
}

// Returns an empty string for a kind the defaults table lacks, so SetInserterFileNames then builds
// a path that is only the folder and a slash.
const char16_t* inserterclass::DefaultFileName() const {
    for (const InserterDefault& d : kInserters)
        if (d.kind == kind) return d.file;
    return u"";
}

bool DeleteInserterItem(void* item) {
    delete static_cast<inserterclass*>(item);
    return true;
}

// Appends one inserter per table row, in table order, and leaves configfile empty for
// SetInserterFileNames. If addItem fails, the unique_ptr frees the inserter.
void CreateDefaultInserters(PointerArrayManagerW& list) {
    if (!list.itemDeleter) list.itemDeleter = DeleteInserterItem;
    for (const InserterDefault& d : kInserters) {
        auto ins = std::make_unique<inserterclass>();
        ins->kind = d.kind;
        ins->caption = StrStoreW(d.caption);
        ins->toolbarname = StrStoreW(d.toolbarname);
        ins->key = StrStoreW(d.key);
        ins->top = d.top;
        ins->left = d.left;
        ins->width = d.width;
        if (list.addItem(ins.get()) >= 0) ins.release();
    }
}

int SetInserterFileNames(PointerArrayManagerW* list, int flags) {
    QString folder;
    if (theprogram && theprogram->volatileinfo) folder = theprogram->volatileinfo->appdatafolder.toQString();
    return SetInserterFileNames(list, flags, folder);
}

int SetInserterFileNames(PointerArrayManagerW* list, int flags, const QString& folder) {
    if (!list) return 0;
    if (flags & kInserterDefaultNames) {
        for (uint32_t i = 0; i < list->count; ++i) {
            auto* ins = static_cast<inserterclass*>(list->getItem(i));
            if (!ins) continue;
            const QString current = ins->configfile.toQString();
            // Only an empty name or a lone slash is replaced. For example, a Tag inserter with
            // folder F becomes F/taginsertercfg.txt; any other name the user set is kept.
            if (current.isEmpty() || current == QLatin1String("\\") || current == QLatin1String("/"))
                ins->configfile = StrStoreW(folder + u'/' + QString::fromUtf16(ins->DefaultFileName()));
        }
    }
    if (flags & kInserterNoToolbars) return 0;
    const int passed = flags & kInserterNoLayoutReload;
    // When both bits are set, the update pass runs before the hide pass. The no-layout-reload bit
    // of flags goes into each toolbar call as it stands.
    for (int pass : {kInserterUpdateToolbars, kInserterHideToolbars}) {
        if (!(flags & pass)) continue;
        const int toolbarflags = (pass == kInserterUpdateToolbars ? toolbarflag::Show : toolbarflag::Hide) | passed;
        // A toolbar built here may run a box, so the list is walked by index.
        for (uint32_t i = 0; i < list->count; ++i)
            if (auto* ins = static_cast<inserterclass*>(list->getItem(i))) ins->UpdateToolbar(toolbarflags);
    }
    return 0;
}

inserterclass* FindInserterByKind(PointerArrayManagerW* list, int32_t kind, int flags) {
    // Searches only when bit 0 of flags is set, and returns the first inserter of that kind.
    if (!list || !(flags & 1)) return nullptr;
    for (uint32_t i = 0; i < list->count; ++i) {
        auto* ins = static_cast<inserterclass*>(list->getItem(i));
        if (ins && ins->kind == kind) return ins;
    }
    return nullptr;
}
