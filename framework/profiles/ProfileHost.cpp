/*
 * Keeps one process-wide pointer to the host, null until one is set.
 */
#include "framework/profiles/ProfileHost.h"

namespace Brio {

namespace {
ProfileHost* gProfileHost = nullptr;
}

void SetProfileHost(ProfileHost* host)
{
    gProfileHost = host;
}

ProfileHost* GetProfileHost()
{
    return gProfileHost;
}

} // namespace Brio
