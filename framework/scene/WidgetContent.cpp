/*
 * Keeps a widget centred on a matrix's translation for two kinds of clip content. Both pass
 * SetTransform on to FollowTransform when they hold a widget; only the controller also draws it.
 */
#include "framework/scene/WidgetContent.h"

#include "framework/widgets/Widget.h"

#include "framework/functioninfo/BoundedIArchive.h"
#include <boost/archive/binary_oarchive.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TWidgetControler)
BOOST_CLASS_EXPORT_IMPLEMENT(Brio::TWidgetUpdatable)

namespace Brio {

namespace {

// Centres the widget on the matrix's translation and hands it the matrix.
void FollowTransform(Widget& widget, const BrioTransform2D& matrix)
{
    // Half the size is taken off to get from the centre to the corner: a 40 x 20 widget at
    // translation (100, 50) is moved to (80, 40). Dividing as float keeps the half pixel of odd
    // sizes.
    widget.Move(matrix.m20 - static_cast<float>(widget.mWidth) / 2.0f,
                matrix.m21 - static_cast<float>(widget.mHeight) / 2.0f);
    widget.SetTransform(matrix);
}

} // namespace

void TWidgetControler::Draw(Graphics& g, const BrioTransform2D& /*matrix*/)
{
    if (mWidget && mDrawWidget)
        mWidget->Draw(g);
}

void TWidgetControler::SetTransform(const BrioTransform2D& matrix)
{
    if (mWidget)
        FollowTransform(*mWidget, matrix);
}

template <class Archive>
void TWidgetControler::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TUpdatable>(*this);
}

void TWidgetUpdatable::SetTransform(const BrioTransform2D& matrix)
{
    if (mWidget)
        FollowTransform(*mWidget, matrix);
}

template <class Archive>
void TWidgetUpdatable::serialize(Archive& ar, const unsigned int /*version*/)
{
    ar & boost::serialization::base_object<TUpdatable>(*this);
}

// The serialize bodies are visible only in this file, so each archive type in use needs its
// instantiation here; another archive type would fail to link without one.
template void TWidgetControler::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TWidgetControler::serialize(BoundedIArchive&, const unsigned int);
template void TWidgetUpdatable::serialize(boost::archive::binary_oarchive&, const unsigned int);
template void TWidgetUpdatable::serialize(BoundedIArchive&, const unsigned int);

} // namespace Brio
