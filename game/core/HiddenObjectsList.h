#pragma once
// A list of things to find in a hidden-object scene. Its game screen keeps weak links to its
// lists, updates them every frame and offers them its mouse clicks.

#include "framework/scene/ClipContent.h"

#include <string>
#include <utility>

#include <boost/serialization/export.hpp>

namespace Brio {

class HiddenObjectsList : public TRenderable {
public:
    HiddenObjectsList() = default;
    explicit HiddenObjectsList(std::string name) : mName(std::move(name)) {}

    TClipContent* Clone() const override { return nullptr; }

    // A mouse-up anywhere on the owning screen.
    virtual void OnScreenClick() {}

    // Names the screen's simple timer of this list.
    const std::string& GetName() const { return mName; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::string mName;
};

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::HiddenObjectsList, "HiddenObjectsList")
