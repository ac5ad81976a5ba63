// A string list beside what its registry key holds: whether saving it would change anything there,
// and which value names of the stored layout stand for entries.
#pragma once

#include "StringArrayStoreW.h"

#include <QString>
#include <cstdint>

// True when the key already holds exactly what saveStringArray with the same count would write there
// (the ".DEFAULT" user is not consulted), so that saving the list again would change nothing.
bool StringArrayIsStoredAs(const StringArrayStoreW& list, platform::RegRoot root, const char16_t* path,
                           int32_t count);

// The entry index a value name of the stored layout stands for ("String7" is 7), or -1.
int64_t StoredStringArrayIndex(const QString& name);
