#pragma once

// Clip contents that keep a widget centred on their clip: the widget is moved so that its
// middle lies on the clip's absolute position and it carries the clip's full matrix. The
// controller also draws the widget with the clip, unless told not to.
//
// Both save only their base, so they come back from an archive without a widget and then
// do nothing.

#include "framework/scene/ClipContent.h"

#include <boost/serialization/export.hpp>
#include <boost/shared_ptr.hpp>

namespace Brio {

class Widget;

class TWidgetControler : public TUpdatable {
public:
    TWidgetControler() = default;
    explicit TWidgetControler(boost::shared_ptr<Widget> widget) : mWidget(std::move(widget)) {}

    TClipContent* Clone() const override { return nullptr; }
    // The widget draws itself with the clip's drawing context; the matrix is not used.
    void Draw(Graphics& g, const BrioTransform2D& matrix) override;
    void SetTransform(const BrioTransform2D& matrix) override;

    const boost::shared_ptr<Widget>& GetWidget() const { return mWidget; }
    // Off: the widget is only moved; it draws itself elsewhere.
    void SetDrawWidget(bool draw) { mDrawWidget = draw; }
    bool GetDrawWidget() const { return mDrawWidget; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    boost::shared_ptr<Widget> mWidget;
    bool mDrawWidget = true;
};

class TWidgetUpdatable : public TUpdatable {
public:
    TWidgetUpdatable() = default;
    explicit TWidgetUpdatable(boost::shared_ptr<Widget> widget) : mWidget(std::move(widget)) {}

    // Shares the widget.
    TClipContent* Clone() const override { return new TWidgetUpdatable(*this); }
    void SetTransform(const BrioTransform2D& matrix) override;

    const boost::shared_ptr<Widget>& GetWidget() const { return mWidget; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    boost::shared_ptr<Widget> mWidget;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::TWidgetControler, "Brio::TWidgetControler")
BOOST_CLASS_EXPORT_KEY2(Brio::TWidgetUpdatable, "Brio::TWidgetUpdatable")
