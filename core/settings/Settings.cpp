// Reading and writing quorin's settings from the one table of stored values.
#include "Settings.h"

#include "AccessControlW.h"
#include "KvexRegistryExW.h"
#include "Registry.h"
#include "RegistryWrites.h"
#include "Options.h"
#include "Parsers.h"
#include "inserterclass.h"
#include "WideText.h"
#include "WindowServices.h"

#include "DateTimeHelpers.h"
#include "KvexTDInfo.h"

#include <QDir>
#include <QFontDatabase>
#include <map>

namespace {

// Declared only; the pointer-to-member specialization below is the sole definition, so only a
// member pointer can be split.
template <class T>
struct MemberTraits;
// Splits a member pointer into its owner and value types: `&P::tabwidth`, of type `int32_t
// prgconfigclass::*`, gives Class = prgconfigclass and Value = int32_t.
template <class C, class V>
struct MemberTraits<V C::*> {
    using Class = C;
    using Value = V;
};

// Maps an owning class to its SettingOwner at compile time; only the five classes specialized
// below have a definition, so a row for a member of any other class cannot be built.
template <class C>
constexpr SettingOwner OwnerOf();
template <>
constexpr SettingOwner OwnerOf<volatileclass>() { return SettingOwner::Volatile; }
template <>
constexpr SettingOwner OwnerOf<interfaceclass>() { return SettingOwner::Interface; }
template <>
constexpr SettingOwner OwnerOf<prgconfigclass>() { return SettingOwner::Config; }
template <>
constexpr SettingOwner OwnerOf<toolsclass>() { return SettingOwner::Tools; }
template <>
constexpr SettingOwner OwnerOf<inserterclass>() { return SettingOwner::Inserter; }

// One accessor is generated per member and stored in its row as a plain function pointer, so rows
// for members of different classes fit in one table; given the owning object, it returns the
// member's address.
template <auto M>
void* MemberAt(void* owner) {
    using C = typename MemberTraits<decltype(M)>::Class;
    using V = typename MemberTraits<decltype(M)>::Value;
    // A text member is handed out as a pointer to its StrStoreW base, because ReadValue,
    // WriteValue and CurrentValue cast the void* straight back to StrStoreW*, and that cast is
    // only right if it points at the base part.
    if constexpr (std::is_base_of_v<StrStoreW, V>)
        return static_cast<StrStoreW*>(&(static_cast<C*>(owner)->*M));
    else
        return &(static_cast<C*>(owner)->*M);
}

// Font rows have no single member; they point at the configuration object, and the read lambda and
// CurrentValue handle the font values themselves.
void* ConfigItself(void* owner) { return owner; }

// A row whose member type must match its kind; checked when the table is compiled.
template <auto M>
constexpr SettingDef Row(const char16_t* key, const char16_t* name, SettingKind kind, SettingDefault def,
                         bool written, int32_t (*clamp)(int32_t) = nullptr) {
    using C = typename MemberTraits<decltype(M)>::Class;
    using V = typename MemberTraits<decltype(M)>::Value;
    // The empty branches accept int32_t and uint32_t members; any other type must derive from
    // StrStoreW or the table does not compile.
    if constexpr (std::is_same_v<V, int32_t>) {
    } else if constexpr (std::is_same_v<V, uint32_t>) {
    } else {
        static_assert(std::is_base_of_v<StrStoreW, V>, "a setting is a number, a flag word or a text");
    }
    // The owner comes from the member's class, so a row cannot name the wrong owner object.
    return SettingDef{key, name, kind, OwnerOf<C>(), &MemberAt<M>, def, written, clamp};
}

// Font rows always live under Editor\Interface, are owned by the configuration, are written, have
// no default and take no clamp.
constexpr SettingDef FontRow(const char16_t* name, SettingKind kind) {
    return SettingDef{u"Editor\\Interface", name, kind, SettingOwner::Config, &ConfigItself, std::monostate{}, true,
                      nullptr};
}

// Clamps run after every integer read, for example AtLeastZero(-3) gives 0 and AtLeast256(100)
// gives 256; values already in range pass through unchanged.
int32_t AtLeastZero(int32_t v) { return v < 0 ? 0 : v; }
// A negative value is raised as well.
int32_t AtLeast256(int32_t v) { return v < 256 ? 256 : v; }

// Rows marked R are skipped by ForEachRow when writing and left out of CurrentValues, so they are
// never compared or written back.
constexpr bool W = true;  // written again by WriteSettings
constexpr bool R = false; // only read (created with its default when missing)
// The empty key makes KeyPath return the settings key itself, without a trailing part.
constexpr const char16_t* kRoot = u"";
constexpr const char16_t* kEditor = u"Editor";
constexpr const char16_t* kInterface = u"Editor\\Interface";
constexpr const char16_t* kOptions = u"Editor\\Options";
constexpr const char16_t* kTools = u"Editor\\Tools";

using SK = SettingKind;
using I = interfaceclass;
using P = prgconfigclass;
using T = toolsclass;
using V = volatileclass;
using N = inserterclass;

// Rows of one key sit together because ForEachRow reopens the key whenever it differs from the
// previous row's. A default is a number, a text, or monostate, which ApplySettingDefaults leaves
// untouched.
const SettingDef kTable[] = {
    Row<&V::programfolder>(kRoot, u"InstallDirV90", SK::String, std::monostate{}, R),
    // "FirstTimeAfterInstallEditorV90" is read and cleared by ReadSettings itself (a decision, no member).
    Row<&V::programruns>(kEditor, u"ProgramRuns", SK::Integer, int64_t(0), W),

    Row<&I::mainformtop>(kInterface, u"MainFormTop", SK::Integer, std::monostate{}, W),
    Row<&I::mainformleft>(kInterface, u"MainFormLeft", SK::Integer, std::monostate{}, W),
    Row<&I::mainformwidth>(kInterface, u"MainFormWidth", SK::Integer, std::monostate{}, W),
    Row<&I::mainformheight>(kInterface, u"MainFormHeight", SK::Integer, std::monostate{}, W),
    Row<&I::printpreviewformposition>(kInterface, u"PrintPreviewFormPosition", SK::Placement, u"", W),
    Row<&I::editorsearchdlgoptions>(kInterface, u"EditorSearchDlgOptions", SK::IntList, u"", W),
    Row<&I::horzsplit1position>(kInterface, u"HorzSplit1Position", SK::Integer, int64_t(150), W),
    Row<&N::top>(kInterface, u"Top", SK::Integer, std::monostate{}, W),
    Row<&N::left>(kInterface, u"Left", SK::Integer, std::monostate{}, W),
    Row<&N::width>(kInterface, u"Width", SK::Integer, std::monostate{}, W),
    Row<&I::dragdropwindowtop>(kInterface, u"DragDropWindowTop", SK::Integer, int64_t(20), W),
    Row<&I::dragdropwindowleft>(kInterface, u"DragDropWindowLeft", SK::Integer, int64_t(20), W),
    Row<&I::openfromwebprogressformposition>(kInterface, u"OpenFromWebProgressFormPosition", SK::Placement, u"", W),
    Row<&I::interfaceflags40>(kInterface, u"Flags40", SK::Flags, int64_t(0x2dc2018f), W),
    Row<&I::flags2v45>(kInterface, u"Flags2V45", SK::Flags, int64_t(0x3ab70000), W),
    Row<&I::flags3>(kInterface, u"Flags3", SK::Flags, int64_t(0x3fffcff1), W),
    Row<&I::flags4>(kInterface, u"Flags4", SK::Flags, int64_t(0x3fffff00), W),
    Row<&I::tipflags>(kInterface, u"TipFlags", SK::Flags, int64_t(0x3fffffff), W),
    Row<&I::tipcurrentindex>(kInterface, u"TipCurrentIndex", SK::Integer, int64_t(-1), W),
    Row<&I::tipformposition>(kInterface, u"TipFormPosition", SK::Placement, u"", W),
    Row<&I::textinserterflags>(kInterface, u"TextInserterFlags", SK::Flags, int64_t(4093), W),
    Row<&I::quickupdatechecklastdate>(kInterface, u"QuickUpdateCheckLastDate", SK::Integer, int64_t(0), W),
    Row<&I::quickupdatecheckdays>(kInterface, u"QuickUpdateCheckDays", SK::Integer, int64_t(7), R, AtLeastZero),
    Row<&I::quickupdatechecklastmessage>(kInterface, u"QuickUpdateCheckLastMessage", SK::String, u"", W),
    Row<&I::updateserveraddress>(kInterface, u"UpdateServerAddress", SK::String, u"https://www.orvane.com", R),
    Row<&P::rightmargin>(kInterface, u"RightMargin", SK::Integer, int64_t(80), W),
    Row<&P::tabwidth>(kInterface, u"TabWidth", SK::Integer, int64_t(4), W),
    Row<&P::indentwidth>(kInterface, u"IndentWidth", SK::Integer, int64_t(1), W),
    Row<&I::lastopenfilefolder>(kInterface, u"LastOpenFileFolder", SK::String, u"", W),
    Row<&I::lastsavefilefolder>(kInterface, u"LastSaveFileFolder", SK::String, u"", W),
    FontRow(u"EditorFontName", SK::FontName),
    FontRow(u"EditorFontSize", SK::FontSize),
    FontRow(u"EditorFontStyle", SK::FontStyle),
    Row<&P::editorbackgroundcolor>(kInterface, u"EditorBackgroundColor", SK::Integer, int64_t(0xffffff), W),
    Row<&P::editorselectedlinebgcolor>(kInterface, u"EditorSelectedLineBgColor", SK::Integer, int64_t(0xcefffc), W),
    Row<&P::editorfocuslinebgcolor>(kInterface, u"EditorFocusLineBgColor", SK::Integer, int64_t(0x8000), W),
    Row<&P::editorfocustime>(kInterface, u"EditorFocusTime", SK::Integer, int64_t(500), W),
    Row<&P::editorfontcolor>(kInterface, u"EditorFontColor", SK::Integer, int64_t(0x800000), W),
    Row<&P::editorlinenumbercolor>(kInterface, u"EditorLineNumberColor", SK::Integer, int64_t(0), W),
    Row<&I::resultswindowfontname>(kInterface, u"ResultsWindowFontName", SK::String, u"", W),
    Row<&I::editormaxlinelengthtoparse>(kInterface, u"EditorMaxLineLengthToParse", SK::Integer, int64_t(1000), R,
                                        AtLeast256),
    Row<&I::editorprecisescrollbarsmaxsize>(kInterface, u"EditorPreciseScrollbarsMaxSize", SK::Integer,
                                            int64_t(200000), R),

    Row<&P::configflags40>(kOptions, u"Flags40", SK::Flags, int64_t(0x3ff003fd), W),
    Row<&P::printflags>(kOptions, u"PrintFlags", SK::Flags, int64_t(0xffff), W),
    Row<&P::defaultfileextension>(kOptions, u"DefaultFileExtension", SK::String, u"html", W),
    Row<&P::noextensionfiletype>(kOptions, u"NoExtensionFileTypeID", SK::String, u"", W),
    Row<&N::configfile>(kOptions, u"ConfigFileV90", SK::String, std::monostate{}, R),
    Row<&P::docchangeaction>(kOptions, u"DocChangeAction", SK::Integer, int64_t(1), W),
    Row<&P::savefileformat>(kOptions, u"SaveFileFormat", SK::Integer, int64_t(2), W),

    Row<&T::toolsflags40>(kTools, u"Flags40", SK::Flags, int64_t(0x3fff0001), W),
    Row<&T::defaultdragdroptool>(kTools, u"DefaultDragAndDropTool", SK::Integer, int64_t(1), W),
    Row<&T::lasttoolfile>(kTools, u"LastToolFile", SK::String, u"", W),
    Row<&T::lastvalidatetoolfile>(kTools, u"LastValidateToolFile", SK::String, u"", W),
};

// Full key paths start at the root, whatever key the registry object has open.
QString KeyPath(const char16_t* key) {
    // For "Editor\\Tools" the path is a backslash, the settings key, another backslash and
    // "Editor\\Tools"; the leading backslash is what anchors it at the root.
    QString path = u'\\' + QString::fromUtf16(kSettingsKey);
    if (*key) path += u'\\' + QString::fromUtf16(key);
    return path;
}

// These three kinds are all kept in a StrStoreW member and read and written as strings.
bool IsStringKind(SettingKind k) {
    return k == SK::String || k == SK::Placement || k == SK::IntList;
}

// Reads one value through the registry object whose key is open; the member keeps its value when the
// stored one is missing everywhere or unreadable, and what was obtained is written back when missing.
bool ReadValue(KvexRegistryExW& reg, const SettingDef& def, const QString& name, void* member) {
    // Integer and flag rows share int32_t storage. The clamp is applied whether or not the read
    // succeeded, so a kept earlier value is also brought into range.
    if (def.kind == SK::Integer || def.kind == SK::Flags) {
        auto* v = static_cast<int32_t*>(member);
        const bool ok = reg.ReadIntegerEx(platform::wideData(name), *v, KvexRegistryExW::WriteBackMissing);
        if (def.clamp) *v = def.clamp(*v);
        return ok;
    }
    if (IsStringKind(def.kind))
        return reg.ReadStringEx(platform::wideData(name), *static_cast<StrStoreW*>(member),
                                KvexRegistryExW::WriteBackMissing);
    // Font kinds are not read here; reporting success keeps them from failing the walk.
    return true;
}

// Mirrors ReadValue: numbers and texts are written from the member, and other kinds are reported
// as written.
bool WriteValue(KvexRegistryExW& reg, const SettingDef& def, const QString& name, void* member) {
    if (def.kind == SK::Integer || def.kind == SK::Flags) return reg.WriteIntegerEx(platform::wideData(name), *static_cast<int32_t*>(member));
    if (IsStringKind(def.kind)) return reg.WriteStringEx(platform::wideData(name), *static_cast<StrStoreW*>(member));
    return true;
}

// Inserter rows get no single owner; they are resolved per inserter by the callers. A missing part
// gives null, and the callers then skip the row.
void* OwnerObject(prgclass& p, SettingOwner owner) {
    switch (owner) {
    case SettingOwner::Volatile: return p.volatileinfo.get();
    case SettingOwner::Interface: return p.interfaceinfo.get();
    case SettingOwner::Config: return p.prgconfig.get();
    case SettingOwner::Tools: return p.tools.get();
    case SettingOwner::Inserter: return nullptr;
    }
    return nullptr;
}

// Empty when there is no volatile part or inserter list; null entries in the list are skipped.
std::vector<inserterclass*> Inserters(prgclass& p) {
    std::vector<inserterclass*> out;
    PointerArrayManagerW* list = p.volatileinfo ? p.volatileinfo->inserters.get() : nullptr;
    if (!list) return out;
    for (uint32_t i = 0; i < list->count; ++i)
        if (auto* ins = static_cast<inserterclass*>(list->getItem(i))) out.push_back(ins);
    return out;
}

// Family names are matched without regard to case.
bool DefaultFontInstalled(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// Walks the table key by key: `fn(reg, def, name, member)` for every row (inserter rows once per inserter).
// Returns the AND of the key opens and of fn's results.
template <class Fn>
bool ForEachRow(prgclass& p, KvexRegistryExW& reg, bool writing, Fn fn) {
    // Starts true and is ANDed with every key open and every row's result.
    bool all = true;
    const char16_t* openkey = nullptr;
    bool keyopen = false;
    for (const SettingDef& def : kTable) {
        // The written filter is checked before the key comparison, so when writing, a key whose
        // rows are all read-only is never opened.
        if (writing && !def.written) continue;
        // Keys are compared by text, not by pointer, so equal keys named through different
        // pointers still share one open.
        if (!openkey || QString::fromUtf16(openkey) != QString::fromUtf16(def.key)) {
            reg.CloseKey();
            const QString path = KeyPath(def.key);
            keyopen = reg.OpenKeyEx(platform::wideData(path), true);
            // A failed open makes the result false, and every row of that key is then skipped by
            // the check below.
            all = all && keyopen;
            openkey = def.key;
        }
        if (!keyopen) continue;
        if (def.owner == SettingOwner::Inserter) {
            // Each inserter stores its own copy under its key as prefix plus row name; an inserter
            // key "A" with row "Top" gives "ATop".
            for (inserterclass* ins : Inserters(p))
                all = fn(reg, def, ins->key.toQString() + QString::fromUtf16(def.name), def.member(ins)) && all;
            continue;
        }
        void* owner = OwnerObject(p, def.owner);
        if (!owner) continue;
        all = fn(reg, def, QString::fromUtf16(def.name), def.member(owner)) && all;
    }
    // Closes whichever key the last row left open.
    reg.CloseKey();
    return all;
}

QString DropTrailingSeparator(QString path) {
    // "C:\Prog\" becomes "C:\Prog"; a lone "\" or an empty path is kept as it is.
    if (path.size() > 1 && (path.endsWith(u'\\') || path.endsWith(u'/'))) path.chop(1);
    return path;
}

// What this instance read at its start (and wrote since), per stored value: a later write stores only
// the values this instance has changed since, so that another instance's changes to the others survive
// whichever of the two exits last. Kept per program object; one without a record writes everything.
using StoredValue = std::variant<int32_t, QString>;
using ValueRecord = std::map<QString, StoredValue>;
// A function-local static holds one record per program object, keyed by its address;
// ForgetReadSettings removes it.
std::map<const prgclass*, ValueRecord>& ValueRecords() {
    static std::map<const prgclass*, ValueRecord> records;
    return records;
}

// The full path plus name, case-folded, so the same value named with different case gives a single
// record entry.
QString RecordName(const SettingDef& def, const QString& name) {
    return (KeyPath(def.key) + u'\\' + name).toCaseFolded();
}

// A row's current value as it would be written; the font rows take theirs from the configuration.
StoredValue CurrentValue(prgclass& p, const SettingDef& def, void* member) {
    // Font rows are taken from the configuration, not the member. Size is 0 when there is no font
    // object, and any other kind falls through to 0.
    prgconfigclass& cfg = *p.prgconfig;
    switch (def.kind) {
    case SK::FontName: return cfg.editorfontname.toQString();
    case SK::FontSize: return int32_t(cfg.editorfont ? cfg.editorfont->pointSize() : 0);
    case SK::FontStyle: return int32_t(cfg.EditorFontStyle());
    case SK::Integer:
    case SK::Flags: return *static_cast<int32_t*>(member);
    default: break;
    }
    if (IsStringKind(def.kind)) return static_cast<StrStoreW*>(member)->toQString();
    return int32_t(0);
}

// Every written row's current value, without touching the registry.
ValueRecord CurrentValues(prgclass& p) {
    // Uses the same rows and names as ForEachRow when writing, but opens no keys. It is the
    // baseline after a read and after a commit.
    ValueRecord out;
    for (const SettingDef& def : kTable) {
        if (!def.written) continue;
        if (def.owner == SettingOwner::Inserter) {
            for (inserterclass* ins : Inserters(p))
                out[RecordName(def, ins->key.toQString() + QString::fromUtf16(def.name))] = CurrentValue(p, def, def.member(ins));
            continue;
        }
        if (void* owner = OwnerObject(p, def.owner))
            out[RecordName(def, QString::fromUtf16(def.name))] = CurrentValue(p, def, def.member(owner));
    }
    return out;
}

} // namespace

// The record is keyed by address, so erasing it when the program object ends means a later object
// at the same address starts with no record and writes every row.
void ForgetReadSettings(const prgclass& program) { ValueRecords().erase(&program); }

std::span<const SettingDef> SettingsTable() { return kTable; }

// Sets the defaults of every row of one owner on the given object. A number passes through
// uint32_t into int32_t, so the bits are kept: 0x3fffffff stays 0x3fffffff, and int64_t(-1)
// becomes -1.
void ApplySettingDefaults(SettingOwner owner, void* object) {
    if (!object) return;
    for (const SettingDef& def : kTable) {
        if (def.owner != owner) continue;
        void* member = def.member(object);
        if (const auto* n = std::get_if<int64_t>(&def.defaultvalue)) {
            *static_cast<int32_t*>(member) = int32_t(uint32_t(*n));
        } else if (const auto* t = std::get_if<const char16_t*>(&def.defaultvalue)) {
            *static_cast<StrStoreW*>(member) = StrStoreW(*t);
        }
    }
}

// An empty or failing check gives Courier New at size 10; Consolas at 11 is chosen only when the
// check reports it installed.
FontChoice DefaultEditorFont(const std::function<bool(const QString&)>& installed) {
    if (installed && installed(QStringLiteral("Consolas"))) return {QStringLiteral("Consolas"), 11};
    return {QStringLiteral("Courier New"), 10};
}

// Due when the day number went backwards or more than 13 days have passed: with today 100, a last
// check of 86 is due (14) and 87 is not (13).
bool UpdateReminderDue(int32_t today, int32_t lastcheck) {
    return today < lastcheck || today - lastcheck > 13;
}

// False when there is no program object.
bool ReadSettings() { return theprogram && ReadSettings(*theprogram); }

bool ReadSettings(prgclass& p, const SettingsEnvironment& env) {
    // All four parts must exist; otherwise nothing is read and the result is false.
    if (!p.volatileinfo || !p.interfaceinfo || !p.prgconfig || !p.tools) return false;
    volatileclass& vol = *p.volatileinfo;
    interfaceclass& ui = *p.interfaceinfo;
    prgconfigclass& cfg = *p.prgconfig;
    // The environment may supply its own font check; otherwise the installed families are queried.
    const auto fontinstalled = env.fontinstalled ? env.fontinstalled : DefaultFontInstalled;
    const int32_t today = GetDayNumber();

    KvexRegistryExW reg(1); // with the ".DEFAULT" mirror

    // The root key first: "InstallDirV90" decides the folders the inserters and other reads depend on.
    const QString rootpath = KeyPath(kRoot);
    // A failed root open makes the whole read false, which also blocks the first-run handling
    // below.
    bool all = reg.OpenKeyEx(platform::wideData(rootpath), true);
    int32_t firsttime = 1;
    if (all) {
        reg.ReadStringEx(u"InstallDirV90", vol.programfolder, KvexRegistryExW::WriteBackMissing);
        // The trailing separator is dropped before DeriveFolders builds the other folders from
        // this one.
        vol.programfolder = StrStoreW(DropTrailingSeparator(vol.programfolder.toQString()));
        vol.DeriveFolders();
        // The inserter data files and file names depend on the derived folders, so this comes
        // after DeriveFolders.
        for (inserterclass* ins : Inserters(p)) vol.ProvideUserDataFile(QString::fromUtf16(ins->DefaultFileName()));
        SetInserterFileNames(vol.inserters.get(), kInserterDefaultNames, vol.appdatafolder.toQString());
        reg.ReadBoolEx(u"FirstTimeAfterInstallEditorV90", firsttime);
    }
    reg.CloseKey();

    // Font values are read into these and applied together after the rows.
    const FontChoice fontdefault = DefaultEditorFont(fontinstalled);
    // The font values start at the chosen default, so a missing font value gets the default.
    StrStoreW fontname(fontdefault.name);
    int32_t fontsize = fontdefault.size;
    int32_t fontstyle = 0;

    all = ForEachRow(p, reg, false,
                     [&](KvexRegistryExW& r, const SettingDef& def, const QString& name, void* member) -> bool {
                         // The install folder row is recognised by its member's address and
                         // skipped, since it was already read with the root key.
                         if (def.owner == SettingOwner::Volatile && def.member(&vol) == &vol.programfolder)
                             return true; // read above, with the root key
                         switch (def.kind) {
                         case SK::FontName:
                             return r.ReadStringEx(platform::wideData(name), fontname,
                                                   KvexRegistryExW::WriteBackMissing);
                         case SK::FontSize:
                             return r.ReadIntegerEx(platform::wideData(name), fontsize,
                                                    KvexRegistryExW::WriteBackMissing);
                         case SK::FontStyle:
                             return r.ReadIntegerEx(platform::wideData(name), fontstyle,
                                                    KvexRegistryExW::WriteBackMissing);
                         default: return ReadValue(r, def, name, member);
                         }
                     }) &&
          all;

    // The window geometry just read is copied before anything in the session can change it, and
    // geometryread marks the copy as made.
    vol.initialgeometry[0] = ui.mainformleft;
    vol.initialgeometry[1] = ui.mainformtop;
    vol.initialgeometry[2] = ui.mainformwidth;
    vol.initialgeometry[3] = ui.mainformheight;
    vol.geometryread = 1;
    // The font check is passed on along with the name, size and style read above.
    cfg.SetEditorFont(fontname.toQString(), fontsize, fontstyle, fontinstalled);
    // The configuration file values may have been read: fill in the ones still empty.
    SetInserterFileNames(vol.inserters.get(), kInserterDefaultNames, vol.appdatafolder.toQString());

    // Update reminder.
    if (p.accesscontrol) {
        // Seeded with today so that a missing stored value starts there.
        p.accesscontrol->lastupdatecheck = today; // what a missing value starts at
        const int32_t last = p.accesscontrol->LoadLastUpdateCheck(AccessControlW::ReadStored);
        // A negative result never sets the reminder; otherwise UpdateReminderDue decides.
        if (last >= 0 && UpdateReminderDue(today, last)) vol.stateflags |= stateflag::UpdateReminderDue;
    }

    // The baseline is taken after all reads, font and inserter setup, but before the first-run
    // changes below. So the cleared flags3 bit differs from the record and is written by the next
    // WriteSettings.
    ValueRecords()[&p] = CurrentValues(p);

    // First run.
    if (firsttime && all) {
        // First run is honoured only when every read succeeded. The marker is then cleared through
        // a separate registry object opened with 0 instead of 1.
        vol.stateflags |= stateflag::FirstRun;
        ui.flags3 &= ~interfaceflag::FirstRunCleared;
        KvexRegistryExW root(0);
        if (root.OpenKeyEx(platform::wideData(rootpath), true)) root.WriteBoolEx(u"FirstTimeAfterInstallEditorV90", 0);
    }
    return all;
}

bool WriteSettings() { return theprogram && WriteSettings(*theprogram); }

bool WriteSettings(prgclass& p) {
    if (!p.volatileinfo || !p.interfaceinfo || !p.prgconfig || !p.tools) return false;
    interfaceclass& ui = *p.interfaceinfo;
    // The web-login bit changes only when window services report a state; with no report it keeps
    // its value.
    if (const std::optional<bool> checked = windowServices().WebLoginChecked()) {
        if (*checked)
            ui.interfaceflags40 |= interfaceflag::UseWebLogin;
        else
            ui.interfaceflags40 &= ~interfaceflag::UseWebLogin;
    }

    // One batch: either every setting lands or none does, so a failure never leaves a mix of this
    // session's values and the last one's.
    platform::RegTransaction batch(platform::HKEY_CURRENT_USER);
    // If the batch cannot be started, nothing is written and the result is false.
    if (batch.result() != platform::ERROR_SUCCESS) return false;

    KvexRegistryExW reg(0);
    const auto recorded = ValueRecords().find(&p);
    // With no record for this program, every written row is stored in full.
    const ValueRecord* before = recorded == ValueRecords().end() ? nullptr : &recorded->second;
    bool all = ForEachRow(p, reg, true,
                          [&](KvexRegistryExW& r, const SettingDef& def, const QString& name, void* member) -> bool {
                              const StoredValue now = CurrentValue(p, def, member);
                              const auto* text = std::get_if<QString>(&now);
                              if (before) {
                                  const auto was = before->find(RecordName(def, name));
                                  if (was != before->end()) {
                                      // An unchanged value is skipped, so a value another instance
                                      // stored since is not overwritten.
                                      if (was->second == now) return true; // not changed here: left as stored
                                      // Example: recorded 1100, now 1010, so changed is 0110; if
                                      // 0001 is stored now, the merge gives (0001 & ~0110) | (1010
                                      // & 0110) = 0011.
                                      if (def.kind == SK::Flags) {
                                          // Only the bits this instance changed; the others as stored now.
                                          const auto changed = uint32_t(std::get<int32_t>(was->second) ^ std::get<int32_t>(now));
                                          // Starts as the recorded value before the current stored
                                          // value is read over it.
                                          int32_t stored = std::get<int32_t>(was->second);
                                          r.ReadIntegerEx(platform::wideData(name), stored);
                                          const auto merged = (uint32_t(stored) & ~changed) | (uint32_t(std::get<int32_t>(now)) & changed);
                                          return r.WriteIntegerEx(platform::wideData(name), int32_t(merged));
                                      }
                                  }
                              }
                              // Texts, and all integer kinds including font size and style, are
                              // written from the current value just taken, not from the member.
                              if (text) return r.WriteStringEx(platform::wideData(name), StrStoreW(*text));
                              if (def.kind == SK::Integer || def.kind == SK::Flags || def.kind == SK::FontSize ||
                                  def.kind == SK::FontStyle)
                                  return r.WriteIntegerEx(platform::wideData(name), std::get<int32_t>(now));
                              return WriteValue(r, def, name, member);
                          });
    // Any failed key or value rolls back the whole batch.
    if (!all) {
        batch.rollback();
        return false;
    }
    // The file-type table goes into the same batch; its failure is reported, the settings still land.
    const bool parsers = WriteParsers(p.volatileinfo->parsers.get(), kFileTypesAndParsersKey) == 0;
    // A failed commit returns false and keeps the old record, so the next write still compares
    // with the values read earlier.
    if (batch.commit() != platform::ERROR_SUCCESS) return false;
    // What is stored now counts as read: a later write compares with it.
    if (before) ValueRecords()[&p] = CurrentValues(p);
    return parsers;
}

bool WriteSettingsAtShutdown(QWidget* owner) {
    return theprogram && WriteSettingsAtShutdown(*theprogram, owner);
}

// Loops while the settings database stays locked, asking the user each time whether to retry or to
// give up.
bool WaitForSettingsDatabase(QWidget* owner, int waitms) {
    platform::RegistryWrites::setWriteWait(waitms);
    for (;;) {
        const platform::RegResult r = platform::RegistryWrites::waitUntilWritable(waitms);
        // Only a lock is waited for: any other failure is the settings write's own to report.
        if (r != platform::ERROR_CANTWRITE || platform::RegistryWrites::writesRefused()) return true;
        KvexTDInfo info;
        info.AddButton(u"&Retry");
        info.AddButton(u"E&xit Without Saving");
        info.dispflags |= KvexTDInfo::DispRemoveOk | KvexTDInfo::DispNoCancel;
        // Retry, the first custom button, is the default.
        info.defaultbutton = KvexTDInfo::FirstCustomButton;
        const QString text =
            QStringLiteral("Another program is holding the settings database \"%1\" locked, so the settings of "
                           "this session cannot be saved now (Tagsmith waited %2 seconds).\n\nClose the other "
                           "program (or wait until it has finished) and choose Retry, or exit without saving the "
                           "settings: the changes made to them in this session will then be missing at the next "
                           "start.")
                .arg(QDir::toNativeSeparators(platform::Registry::userDatabasePath()))
                .arg((waitms + 999) / 1000);
        const int answer = TaskMessageBox(owner, platform::wideData(text), u"Tagsmith: Settings Locked",
                                          platform::MB_SETFOREGROUND | platform::MB_ICONWARNING,
                                          u"The settings cannot be saved right now.", &info);
        // Retry waits again; any other answer refuses all later writes and returns false.
        if (answer == KvexTDInfo::FirstCustomButton) continue;
        platform::RegistryWrites::refuseWrites(true);
        return false;
    }
}

bool WriteSettingsAtShutdown(prgclass& program, QWidget* owner) {
    // The static flag limits the failure message to once per process, however many shutdown writes
    // fail.
    static bool told = false;
    // The user chose to exit without saving them: nothing to tell.
    if (platform::RegistryWrites::writesRefused()) return false;
    // Writing is attempted only when writes have not been refused; the message is shown only the
    // first time it fails.
    const bool ok = WriteSettings(program);
    if (!ok && !told) {
        told = true;
        QString detail = platform::Registry::lastErrorText();
        QString text = QStringLiteral("Some settings could not be saved, so changes made in this session may be "
                                      "missing at the next start.");
        if (!detail.isEmpty()) text += QStringLiteral("\n\n") + detail;
        TaskMessageBox(owner, platform::wideData(text), u"Tagsmith: Settings Not Saved",
                       platform::MB_SETFOREGROUND | platform::MB_ICONERROR, u"Settings not saved.", nullptr);
    }
    return ok;
}
