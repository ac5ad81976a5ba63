// Network settings record.
#include "NetworkConfigClassW.h"

NetworkConfigClassW::NetworkConfigClassW() {
    Reset(Defaults);
}

int NetworkConfigClassW::Reset(int32_t resetflags)
{
    if (!(resetflags & Defaults)) return 0;
    // Proxy off with every other bit set, the usual port, the program's own agent; host, user and password
    // stay as they are.
    proxyport = StrStoreW(u"80");
    flags = 0x7ffe;
    useragent = GetUserAgent(AgentName);
    return 0;
}

StrStoreW NetworkConfigClassW::GetUserAgent(int32_t agentflags)
{
    if (!(agentflags & AgentName)) return StrStoreW();
    StrStoreW agent(agentflags & NoVersion ? u"Tagsmith Lite" : u"Tagsmith Lite 9.03");
    agent.appendString(u" (");
    agent.appendString(kMakerAddress);
    agent.appendString(u")");
    return agent;
}
