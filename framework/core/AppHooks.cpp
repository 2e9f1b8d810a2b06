#include "framework/core/AppHooks.h"

namespace Brio {

AppHooks* gAppHooks = nullptr;

} // namespace Brio
