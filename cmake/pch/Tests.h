// Headers precompiled for every test binary: GoogleTest, the standard library and the Boost
// headers the framework's own precompiled header holds (the framework's and the game's headers
// bring them into most test sources). No archive header and no export header, as there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
// The minigames' tuning header brings it into many of the game's sources and their tests.
#include <boost/lexical_cast/try_lexical_convert.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
