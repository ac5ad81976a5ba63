// The update-check state and its stored values.
#include "AccessControlW.h"

#include "KvexRegistryExW.h"
#include "Options.h"
#include "WideText.h"

namespace {

const QString& ControlKey() {
    static const QString key = u'\\' + QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Control");
    return key;
}

const QString& RootKey() {
    static const QString key = u'\\' + QString::fromUtf16(kSettingsKey);
    return key;
}

} // namespace

AccessControlW::AccessControlW(int32_t today) : configversion(u"NA"), lastupdatecheck(today) {}

int32_t AccessControlW::LoadLastUpdateCheck(int flags) {
    if (!(flags & ReadStored)) return lastupdatecheck;
    KvexRegistryExW reg(1);
    if (!reg.OpenKeyEx(platform::wideData(ControlKey()), true)) return -1;
    if (!reg.ReadIntegerEx(u"LastUpdateCheck", lastupdatecheck, KvexRegistryExW::WriteBackMissing)) return -1;
    return lastupdatecheck;
}

int AccessControlW::SaveLastUpdateCheck(int flags, int32_t today) {
    if (!(flags & StoreToday)) return 1;
    lastupdatecheck = today;
    KvexRegistryExW reg(0);
    if (!reg.OpenKeyEx(platform::wideData(ControlKey()), true)) return 0;
    reg.WriteIntegerEx(u"LastUpdateCheck", lastupdatecheck);
    return 1;
}

int ReadACTipFlags(uint32_t& flags) {
    KvexRegistryExW reg(1);
    if (reg.OpenKeyEx(platform::wideData(RootKey()), true))
        reg.ReadIntegerEx(u"ACTipFlags", flags, KvexRegistryExW::WriteBackMissing);
    return 0;
}

int WriteACTipFlags(uint32_t flags) {
    KvexRegistryExW reg(0);
    if (reg.OpenKeyEx(platform::wideData(RootKey()), true)) reg.WriteIntegerEx(u"ACTipFlags", int32_t(flags));
    return 0;
}
