#pragma once

// The clickable scene object: hint text shown on a click, a click sound, a mouse-over text and
// five callbacks (click, right click, mouse enter, mouse leave, item use), saved by their
// registered names.

#include "framework/scene/BaseObject.h"

#include <string>
#include <utility>

#include <boost/function.hpp>

namespace Brio {

// The game's carried item; scene objects only pass it on to their use handler.
class Item;

// The answer of an object's use handler.
enum eUseResult : int {
    USE_NOT_HANDLED = 0,  // not for this object: the next object is asked
    USE_CORRECT = 1,
    USE_WRONG = 2,        // answered: the wrong item
};

class ActiveObject : public BaseObject {
public:
    using UseHandler = boost::function<eUseResult(ActiveObject&, boost::shared_ptr<Item>&)>;
    using ClickHandler = boost::function<void(ActiveObject&)>;
    using HoverHandler = boost::function<void()>;

    // Also clears the process-wide object flag (loads start here).
    ActiveObject();
    ActiveObject(const char* name, const char* parentPath, const boost::weak_ptr<Scene>& scene);
    ActiveObject(const ActiveObject& other) = default;

    // Made, wrapped, and its self pointer set.
    static boost::shared_ptr<ActiveObject> Create(const char* name, const char* parentPath,
                                                  const boost::weak_ptr<Scene>& scene);
    // Empty once the owning pointer has gone.
    boost::shared_ptr<ActiveObject> SharedFromThis() const;

    TClipContent* Clone() const override { return nullptr; }
    bool SetHitImage(Image* image, bool recreate) override;
    // The widget starts 16 x 16.
    bool CreateHitWidget(bool recreate) override;
    void Render(Graphics& g) override;
    // Click, then the click sound, then the pressed flag.
    void OnMouseDown() override;
    void OnRightMouseDown() override;
    // The tooltip, the hovered flag, then the enter handler.
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    // The resource manager's image of the id as hit image (null when it has none).
    virtual void SetImage(const std::string& imageId, bool recreate);
    // Not handled while inactive or without a use handler.
    virtual eUseResult Use(boost::shared_ptr<Item>& item);
    // While active: the hint message, the screen's hints, then the click handler; true when a
    // handler ran.
    virtual bool Click();
    virtual bool RightClick();

    // An empty handler clears the one set.
    void SetUseHandler(UseHandler handler) { Assign(mUseHandler, std::move(handler)); }
    void SetClickHandler(ClickHandler handler) { Assign(mClickHandler, std::move(handler)); }
    void SetRightClickHandler(ClickHandler handler) { Assign(mRightClickHandler, std::move(handler)); }
    void SetEnterHandler(HoverHandler handler) { Assign(mEnterHandler, std::move(handler)); }
    void SetLeaveHandler(HoverHandler handler) { Assign(mLeaveHandler, std::move(handler)); }
    const UseHandler& GetUseHandler() const { return mUseHandler; }
    const ClickHandler& GetClickHandler() const { return mClickHandler; }
    const ClickHandler& GetRightClickHandler() const { return mRightClickHandler; }
    const HoverHandler& GetEnterHandler() const { return mEnterHandler; }
    const HoverHandler& GetLeaveHandler() const { return mLeaveHandler; }
    bool HasUseHandler() const { return !mUseHandler.empty(); }

    void SetClickSound(const std::string& soundId) { mClickSound = soundId; }
    const std::string& GetClickSound() const { return mClickSound; }
    void SetHintOnClick(bool hint) { mHintOnClick = hint; }
    bool GetHintOnClick() const { return mHintOnClick; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
    void save(boost::archive::binary_oarchive& ar, const unsigned int version) const;
    void load(BoundedIArchive& ar, const unsigned int version);

private:
    // An empty function is never moved from: its buffer holds nothing that was written, which
    // the compiler cannot see is never read.
    template <class Handler>
    static void Assign(Handler& to, Handler&& from)
    {
        if (from.empty())
            to.clear();
        else
            to = std::move(from);
    }

    bool mSpareFlag2 = true;  // saved; nothing else reads it
    bool mHintOnClick = true;
    UseHandler mUseHandler;
    ClickHandler mClickHandler;
    ClickHandler mRightClickHandler;
    HoverHandler mEnterHandler;
    HoverHandler mLeaveHandler;
    std::string mClickSound;
};

// A process-wide byte: true from the start, false once an object was made for a load; saved
// with every object and read back. Nothing else reads it.
bool GetActiveObjectFlag();
void SetActiveObjectFlag(bool flag);

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::ActiveObject, "ActiveObject")
