// Addresses kept as settings.
#include "AddressSetting.h"

#include "KvexRegistryExW.h"
#include "Options.h"
#include "StrStoreW.h"

QString AddressSetting(const char16_t* name, const char16_t* fallback)
{
    KvexRegistryExW registry(KvexRegistryExW::UseDefaultUser);
    StrStoreW address;
    // A value that reads but trims to nothing counts as missing, so the built-in fallback is
    // answered, just as it is for a key that cannot be opened.
    if (registry.OpenKeyReadOnlyEx(kSettingsKey) && registry.ReadStringEx(name, address)) {
        const QString value = address.toQString().trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QString::fromUtf16(fallback);
}
