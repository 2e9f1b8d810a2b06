#pragma once
// A cutscene script and its reader: timed frames of images, texts, sounds and clips of them,
// each element with its fades, moves, zooms and rotations, and the time ranges a click may
// skip. Times are seconds, positions game pixels, angles degrees.

#include "framework/graphics/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Brio {

class Font;
class TFader;
class TImageExRenderable;
class TRenderableString;
class TTransform;
class XMLElement;
class XMLParser;

class CutsceneScript {
public:
    // A move at a speed, reached over the acceleration time and given up over the slowdown
    // time.
    struct ImageMove {
        float mSpeedX = 0.0f;  // pixels per second
        float mSpeedY = 0.0f;
        float mDelay = 0.0f;
        float mTime = 1.0f;
        float mAccelTime = 0.0f;
        float mSlowdownTime = 0.0f;
    };

    // A change of scale towards a target, from where the step before it ended.
    struct ZoomStep {
        float mScaleX = 1.0f;
        float mScaleY = 1.0f;
        float mDelay = 0.0f;
        float mTime = 1.0f;
    };

    struct RotateStep {
        float mAngle = 0.0f;
        float mDelay = 0.0f;
        float mTime = 1.0f;
    };

    // The part every element has.
    class FrameBase {
    public:
        enum class Kind { Clip, Text, Image, Sound };

        explicit FrameBase(Kind kind) : mKind(kind) {}
        virtual ~FrameBase() = default;
        FrameBase(const FrameBase&) = delete;
        FrameBase& operator=(const FrameBase&) = delete;

        Kind GetKind() const { return mKind; }

        std::string mName;  // an image's resource id
        // Made by the common attributes (flips, scale, rotation, then the position); none for
        // a focus.
        boost::shared_ptr<TTransform> mTransform;
        float mDelay = 0.0f;
        float mFadeInTime = 0.0f;
        float mFadeOutTime = 0.0f;
        float mPositionX = 0.0f;
        float mPositionY = 0.0f;
        float mScaleX = 1.0f;
        float mScaleY = 1.0f;
        float mStartAnimTime = -1.0f;  // -1: none
        float mStopAnimTime = -1.0f;
        float mTime = 0.0f;
        std::vector<ImageMove> mMoves;
        std::vector<ZoomStep> mZooms;
        std::vector<RotateStep> mRotations;

    private:
        Kind mKind;
    };

    class FrameText;

    // A frame, or the content of a clip: elements in document order; the texts are also in
    // the element list.
    class Frame {
    public:
        float mTime = 5.0f;
        std::vector<boost::shared_ptr<FrameBase>> mElements;
        std::vector<boost::shared_ptr<FrameText>> mTexts;
    };

    class ClipCutscene : public FrameBase, public Frame {
    public:
        ClipCutscene() : FrameBase(Kind::Clip) {}
    };

    class FrameText : public FrameBase {
    public:
        FrameText();

        boost::shared_ptr<TRenderableString> mText;
        int mJustification = 0;  // -1 left, 0 centre, 1 right
        int mWordWrap = 1024;    // the application's width
        bool mDarkBackground = false;
        std::shared_ptr<Font> mFont;  // "FONT_DEFAULT" unless named
        Color mColor{255, 255, 255, 255};
        float mFadingTime = 0.0f;
        // The fader of the text's fades; none for texts inside clips.
        boost::shared_ptr<TFader> mFader;
    };

    class FrameImage : public FrameBase {
    public:
        FrameImage();

        boost::shared_ptr<TImageExRenderable> mImage;
        bool mFocus = false;
        std::uint8_t mFocusAlpha = 192;
    };

    class FrameSound : public FrameBase {
    public:
        FrameSound() : FrameBase(Kind::Sound) {}

        std::string mSoundId;
        bool mLooping = false;
        bool mFadeOut = false;
        int mBalance = 0;
        double mVolume = 1.0;
    };

    struct SkipRange {
        float mBegin = 0.0f;
        float mEnd = 0.0f;
    };

    CutsceneScript();
    virtual ~CutsceneScript();

    // Reads the script opened in the parser in place of what was read before. True when the
    // root element was read to its end; otherwise the read stopped at the first error, whose
    // message GetScriptError gives, and the frames and skip ranges read before it stay.
    bool ReadScript(XMLParser& parser);
    // The same for a script file; a file that does not open is an error too.
    bool ReadScriptFile(const std::string& path);

    const std::vector<Frame>& GetFrames() const { return mFrames; }
    const Frame& GetDefaultFrame() const { return mDefaultFrame; }
    const std::vector<SkipRange>& GetSkipRanges() const { return mSkipRanges; }
    const std::string& GetScriptError() const { return mScriptError; }

protected:
    // The application's size (1024 x 768 without an application).
    static int ApplicationWidth();
    static int ApplicationHeight();

    std::vector<Frame> mFrames;
    Frame mDefaultFrame;  // only its time counts: the default time of frames and clips
    std::vector<SkipRange> mSkipRanges;
    std::string mScriptError;

private:
    class Reader;
};

} // namespace Brio
