#pragma once

#include "framework/profiles/IConfiguration.h"

namespace Brio {

class ProfileManager : public IConfiguration {};

} // namespace Brio
