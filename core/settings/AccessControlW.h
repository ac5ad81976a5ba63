// The update-check state of quorin: the day of the last check that got a reply, the configuration version
// sent with a check and the one-time notice flags. Building, sending and reading the check itself build
// on this object elsewhere.
#pragma once

#include "StrStoreW.h"

#include <cstdint>

class NetworkConfigClassW;

class AccessControlW {
public:
    // `today`: the day number the last check starts at when none is stored.
    explicit AccessControlW(int32_t today);

    // Flag of LoadLastUpdateCheck: read the stored day (else the day in memory is answered).
    static constexpr int ReadStored = 0x1;
    // Flag of SaveLastUpdateCheck: today becomes the last check (else nothing is written).
    static constexpr int StoreToday = 0x10;

    // ReadStored: reads "LastUpdateCheck" of the Control key (a missing value is written back). Returns the
    // day number, or -1 when the key could not be opened.
    int32_t LoadLastUpdateCheck(int flags);
    // StoreToday: sets the last check to `today` and stores it. Returns 1, 0 when the key cannot be opened.
    int SaveLastUpdateCheck(int flags, int32_t today);

    StrStoreW configversion;
    NetworkConfigClassW* networkconfig = nullptr; // the run-time state's, not owned
    int32_t lastupdatecheck = 0;
};

// The program-wide tip-flag word of the update check ("ACTipFlags" of the settings key); both return 0.
int ReadACTipFlags(uint32_t& flags);
int WriteACTipFlags(uint32_t flags);
