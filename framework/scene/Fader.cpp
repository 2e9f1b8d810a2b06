#include "framework/scene/Fader.h"

#include <algorithm>

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TFader)

namespace Brio {

void TFader::SetAlpha(float alpha)
{
    alpha = std::min(alpha, mMaxAlpha);
    mAlpha = std::max(alpha, mMinAlpha);
}

void TFader::SetMaxAlpha(float alpha)
{
    mMaxAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

void TFader::SetMinAlpha(float alpha)
{
    mMinAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

template <class Archive>
void TFader::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TRenderable>(*this);
    ar & mAlpha;
    ar & mMaxAlpha;
    ar & mMinAlpha;
}

template void TFader::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TFader::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
