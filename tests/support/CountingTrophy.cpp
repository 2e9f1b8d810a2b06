/*
 * Instantiates the exported trophy's serialization for the archive types included before the
 * macro.
 */
#include "CountingTrophy.h"

#include "framework/profiles/BoundedXmlWIArchive.h"

#include <boost/archive/xml_woarchive.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(BrioTest::CountingTrophy)
