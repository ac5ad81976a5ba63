// Proxy settings and the user-agent text that every HTTP request of the program takes; filled from the
// validator engine's network settings (LoadNetworkConfig). The password is held only in memory.
#pragma once

#include "StrStoreW.h"

#include <cstdint>

class NetworkConfigClassW {
public:
    static constexpr int32_t UseProxy = 1;  // bit of flags

    NetworkConfigClassW();  // empty texts, then Reset(Defaults)
    // Flag of Reset.
    static constexpr int32_t Defaults = 0x2; // port 80, proxy off, the program's agent
    // Flags of GetUserAgent.
    static constexpr int32_t AgentName = 0x1; // "Tagsmith Lite 9.03 (address)"; without it the agent is empty
    static constexpr int32_t NoVersion = 0x2; // with AgentName: without the version

    int Reset(int32_t flags);
    static StrStoreW GetUserAgent(int32_t flags);

    int32_t flags = 0;
    StrStoreW proxyhost;
    StrStoreW proxyport;
    StrStoreW proxyuser;
    StrStoreW proxypassword;
    StrStoreW useragent;
};

// The maker's web address, named in the user agent.
inline constexpr const char16_t* kMakerAddress = u"https://www.orvane.com/";
