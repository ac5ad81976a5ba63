// Network settings record.
#include "NetworkConfigClassW.h"

NetworkConfigClassW::NetworkConfigClassW() {
    Reset(ResetAll);
}

void NetworkConfigClassW::Reset(int32_t resetflags)
{
    if (!(resetflags & ResetAll)) return;
    flags = 0;
    proxyhost = StrStoreW();
    proxyport = StrStoreW();
    proxyuser = StrStoreW();
    proxypassword = StrStoreW();
    useragent = StrStoreW();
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
