/*
 * Instantiates Boost's export registration of Trophy for the included XML wide archives.
 */
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>

#include "framework/profiles/Trophy.h"

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::Trophy)
