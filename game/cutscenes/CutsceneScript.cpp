/*
 * Turns the XML of a cutscene script into the frames, default frame and skip ranges that a player
 * later runs through. ReadScript empties the old content, then a Reader pulls nodes from the
 * parser one at a time, in document order, and writes straight into the script. The code for an
 * element reads on until that element's end tag, so its caller resumes at the next sibling; a
 * change that stops early or late shifts everything after it. Errors travel as exceptions up to
 * ReadScript, which turns them into an error text and a false result, and frames completed before
 * the error stay. Default times reach only frames and clips that come after the defaults section.
 */
#include "game/cutscenes/CutsceneScript.h"

#include "framework/core/DataText.h"
#include "framework/core/IApplication.h"
#include "framework/core/StringUtils.h"
#include "framework/core/System.h"
#include "framework/graphics/Font.h"
#include "framework/resources/ResourceManager.h"
#include "framework/files/XMLParser.h"
#include "framework/scene/Fader.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Scene.h"
#include "framework/scene/Transform.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include <boost/make_shared.hpp>

namespace Brio {


// --- the element records ---------------------------------------------------------------------------

CutsceneScript::FrameText::FrameText() : FrameBase(Kind::Text), mWordWrap(ApplicationWidth())
{
    // The default font stands until ReadText finds a font attribute. With no resource manager the
    // text simply starts without a font, and the wrap width starts as the whole application width.
    if (const std::shared_ptr<ResourceManager> resources = System::GetResourceManager())
        mFont = resources->GetFont("FONT_DEFAULT");
}

// An image or focus with no position in the script sits in the middle of the screen, because the
// readers overwrite a position only when its attribute is present. On a 1024 by 768 application
// that is 512, 384.
CutsceneScript::FrameImage::FrameImage() : FrameBase(Kind::Image)
{
    mPositionX = static_cast<float>(ApplicationWidth()) * 0.5f;
    mPositionY = static_cast<float>(ApplicationHeight()) * 0.5f;
}

CutsceneScript::CutsceneScript() = default;

// Without an application the width falls back to 1024, so element records can be built before or
// without a running game. The value becomes the default wrap width of texts and the default centre
// of images.
int CutsceneScript::ApplicationWidth()
{
    const std::shared_ptr<IApplication> app = System::GetApplication();
    return app ? app->GetWidth() : 1024;
}

// The counterpart for the height, with 768 as the fallback.
int CutsceneScript::ApplicationHeight()
{
    const std::shared_ptr<IApplication> app = System::GetApplication();
    return app ? app->GetHeight() : 768;
}

CutsceneScript::~CutsceneScript() = default;

// --- the reader ----------------------------------------------------------------------------------

class CutsceneScript::Reader {
public:
    // Public because ReadScriptFile builds this message itself, before any Reader exists.
    static constexpr const char* kNoFile = "Nie mozna otworzyc pliku '%s'";
    // A message is cut to this many bytes (at a character boundary).
    static constexpr std::size_t kMaxMessage = 1023;

    // Steps back from the limit while the first byte to be dropped is a UTF-8 continuation byte
    // (binary 10xxxxxx), so no character is split. If a two-byte character fills bytes 1022 and
    // 1023, the cut moves from 1023 to 1022 and the whole character goes, leaving 1022 bytes.
    // Reading message[end] is in range because shorter messages have already returned.
    static std::string CutMessage(std::string message)
    {
        if (message.size() <= kMaxMessage)
            return message;
        std::size_t end = kMaxMessage;
        while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80)
            --end;
        message.resize(end);
        return message;
    }

    // A name or value of the script, or its path, as a message quotes it: control characters and
    // bytes that are not UTF-8 are written as \xNN.
    static std::string Quoted(const char* text)
    {
        return DataText(text, kMaxMessage);
    }

    // Both references must outlive the reader. There is no intermediate copy of the script: what
    // has been stored in it when an error is thrown remains there.
    Reader(CutsceneScript& script, XMLParser& parser) : mScript(script), mParser(parser) {}

    // An empty document is reported as a wrong root with an empty name, while a text node or end
    // tag in first place counts as unexpected. Reading ends with the root's end tag.
    void ReadDocument()
    {
        XMLElement element;
        if (!Next(element))
            Fail(FormatToString(kWrongRoot, ""));
        if (element.GetType() != XMLElement::ELEMENT_START)
            FailUnexpected(NodeName(element));
        if (!NameIs(element, "cutscene"))
            Fail(FormatToString(kWrongRoot, Quoted(element.GetName()).c_str()));
        ReadCutsceneBody();
    }

private:
    // The script's own messages (their characters as the scripts' authors know them).
    static constexpr const char* kWrongRoot = "Oczekiwa\u00b3em sekcji 'cutscene' a dosta\u00b3em '%s'";
    static constexpr const char* kUnexpected = "Nieoczekiwana sekcja '%s'";
    static constexpr const char* kNoBeginTime = "Brak parametru begTime";
    static constexpr const char* kNoEndTime = "Brak parametru endTime";
    static constexpr const char* kNoImage = "Nie mo\u00bfna wczyta\u00e6 obrazka '%s'";

    // Clips inside clips deeper than this stop the read: the reader and the player recurse.
    static constexpr int kMaxClipDepth = 64;
    // What a text node is called in messages.
    static constexpr const char* kTextNode = "#text";

    // Derives from std::runtime_error so that the std::exception handler in ReadScript receives
    // its text through what().
    class ScriptError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The Reader's own errors all leave through here, which bounds their length. Being noreturn,
    // it lets callers go on as if the failed condition could not hold.
    [[noreturn]] static void Fail(const std::string& message)
    {
        throw ScriptError(CutMessage(message));
    }

    [[noreturn]] static void FailUnexpected(const char* name)
    {
        Fail(FormatToString(kUnexpected, Quoted(name).c_str()));
    }

    // --- attribute values ------------------------------------------------------------------------
    // Numbers convert as a lexical cast does: the whole text, an optional sign, no white space. A
    // value that is not a finite number does not convert.

    static const char* SkipPlus(const char* text)
    {
        // std::from_chars takes a minus but no plus, so one leading plus is removed first. For
        // "+-5" or "++5" the plus stays in place and the conversion then fails.
        return text[0] == '+' && text[1] != '-' && text[1] != '+' ? text + 1 : text;
    }

    template <class T>
    static bool ParseNumber(const char* text, T& out)
    {
        // The output is written only on full success, so a caller's default survives a failure.
        // "12px" fails because the conversion stops at the p, before the end, and "1.5" fails for
        // an int at the point. Values out of the type's range come back as an error. from_chars
        // ignores the locale, so the decimal separator is a point on every system.
        const char* begin = SkipPlus(text);
        const char* end = begin + std::strlen(begin);
        T value{};
        const auto [rest, error] = std::from_chars(begin, end, value);
        if (begin == end || error != std::errc() || rest != end)
            return false;
        // from_chars accepts "inf" and "nan" for floating-point types, hence the extra test;
        // integers have no such values.
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value))
                return false;
        }
        out = value;
        return true;
    }

    // An unsigned value; a negative one wraps around, as the cast does.
    static bool ParseUnsigned(const char* text, unsigned int& out)
    {
        const bool negative = text[0] == '-';
        const char* digits = negative ? text + 1 : SkipPlus(text);
        // ParseNumber would itself strip a plus, so without this check "-+5" would pass as minus
        // five.
        if (digits[0] == '-' || digits[0] == '+')
            return false;
        unsigned int value = 0;
        if (!ParseNumber(digits, value))
            return false;
        // Unsigned subtraction is modular: "-1" gives 0u - 1, the largest unsigned value, whose
        // low byte is 255.
        out = negative ? 0u - value : value;
        return true;
    }

    [[noreturn]] static void FailNoFont(const std::string& id)
    {
        Fail(FormatToString("Font resource not found: %s", Quoted(id.c_str()).c_str()));
    }

    [[noreturn]] static void FailNumber(const char* attribute, const char* value, const char* kind)
    {
        Fail(FormatToString("attribute %s=\"%s\" is not %s", attribute, Quoted(value).c_str(), kind));
    }

    // Returns false and leaves the output alone when the attribute is missing. The typed readers
    // below share this contract, so callers set a default first and ignore the result unless they
    // need to know whether a value was given.
    static bool Text(const XMLElement& element, const char* name, std::string& out)
    {
        const char* value = nullptr;
        if (!element.GetAttribute(name, value) || value == nullptr)
            return false;
        out = value;
        return true;
    }

    // Absent and malformed are different cases: a missing attribute returns false, but one that is
    // present and does not convert, an empty one included, throws and ends the read.
    static bool Float(const XMLElement& element, const char* name, float& out)
    {
        const char* value = nullptr;
        if (!element.GetAttribute(name, value) || value == nullptr)
            return false;
        if (!ParseNumber(value, out))
            FailNumber(name, value, "a number");
        return true;
    }

    static bool Double(const XMLElement& element, const char* name, double& out)
    {
        const char* value = nullptr;
        if (!element.GetAttribute(name, value) || value == nullptr)
            return false;
        if (!ParseNumber(value, out))
            FailNumber(name, value, "a number");
        return true;
    }

    static bool Int(const XMLElement& element, const char* name, int& out)
    {
        const char* value = nullptr;
        if (!element.GetAttribute(name, value) || value == nullptr)
            return false;
        if (!ParseNumber(value, out))
            FailNumber(name, value, "a whole number");
        return true;
    }

    static bool Unsigned(const XMLElement& element, const char* name, unsigned int& out)
    {
        const char* value = nullptr;
        if (!element.GetAttribute(name, value) || value == nullptr)
            return false;
        if (!ParseUnsigned(value, out))
            FailNumber(name, value, "a whole number");
        return true;
    }

    // A boolean written as a number: "1" or "0".
    static bool Bool(const XMLElement& element, const char* name, bool& out)
    {
        const char* value = nullptr;
        if (!element.GetAttribute(name, value) || value == nullptr)
            return false;
        // The comparison is exact, so "01" or "+1" is refused. After it, the first character alone
        // decides the value.
        if (std::strcmp(value, "1") != 0 && std::strcmp(value, "0") != 0)
            FailNumber(name, value, "1 or 0");
        out = value[0] == '1';
        return true;
    }

    // "true", "false", or a boolean written as a number.
    static bool Flag(const XMLElement& element, const char* name, bool& out)
    {
        const char* value = nullptr;
        if (!element.GetAttribute(name, value) || value == nullptr)
            return false;
        // The words are matched in lower case only. Anything else goes to Bool, which looks the
        // attribute up again and throws unless it is "1" or "0".
        if (std::strcmp(value, "true") == 0)
            out = true;
        else if (std::strcmp(value, "false") == 0)
            out = false;
        else
            Bool(element, name, out);
        return true;
    }

    // "0x" and hexadecimal digits, a packed alpha, red, green and blue; other text is ignored.
    static bool ColorValue(const XMLElement& element, Color& out)
    {
        std::string text;
        int packed = 0;
        if (!Text(element, "color", text) || !HexStringToInt(text, packed))
            return false;
        // A colour whose alpha is 0x80 or more has its top bit set and is negative as an int; the
        // cast to an unsigned 32-bit value keeps the same bits.
        out = Color(static_cast<std::uint32_t>(packed));
        return true;
    }

    // A node without a name matches nothing. The comparison is case-sensitive, which is why
    // ReadFrameBody lists several spellings of some elements.
    static bool NameIs(const XMLElement& element, const char* name)
    {
        return element.GetName() != nullptr && std::strcmp(element.GetName(), name) == 0;
    }

    static const char* NodeName(const XMLElement& element)
    {
        return element.GetType() == XMLElement::ELEMENT_TEXT ? kTextNode : element.GetName();
    }

    // The next node; false at the end of the input. A syntax error stops the read.
    bool Next(XMLElement& element)
    {
        // The parser answers false both at the end of input and on a syntax error; HasFailed tells
        // them apart, so callers of Next see false only for the end.
        if (mParser.NextElement(element))
            return true;
        if (mParser.HasFailed())
            Fail(FormatToString("XML syntax error in line %d", mParser.GetLineNumber()));
        return false;
    }

    // The next node inside the named element; true at its end tag, false for a start tag.
    // Text inside an element is unexpected.
    bool NextIn(XMLElement& element, const char* container)
    {
        if (!Next(element))
            Fail(FormatToString("the script ends inside '%s'", Quoted(container).c_str()));
        // The tag's name is not compared: the first end tag met here is taken as the container's.
        // That holds only if each child has been read through its own end tag before the next
        // call. The container argument serves the error message alone.
        if (element.GetType() == XMLElement::ELEMENT_END)
            return true;
        if (element.GetType() != XMLElement::ELEMENT_START)
            FailUnexpected(NodeName(element));
        return false;
    }

    // Everything up to the element's own end tag, nested elements counted.
    void SkipRest(const XMLElement& element)
    {
        const std::string name = element.GetName();
        XMLElement inner;
        // Counts the open elements below the one being skipped. In a move that holds one child,
        // the child's start makes it 1, its end brings it back to 0, and the next end tag, met at
        // 0, is the move's own. Text nodes pass without effect.
        int depth = 0;
        for (;;) {
            if (!Next(inner))
                Fail(FormatToString("the script ends inside '%s'", Quoted(name.c_str()).c_str()));
            if (inner.GetType() == XMLElement::ELEMENT_START) {
                ++depth;
            } else if (inner.GetType() == XMLElement::ELEMENT_END) {
                if (depth == 0)
                    return;
                --depth;
            }
        }
    }

    void ReadCutsceneBody()
    {
        XMLElement element;
        while (!NextIn(element, "cutscene")) {
            if (NameIs(element, "defaults")) {
                Frame& defaults = mScript.mDefaultFrame;
                // Starting from a fresh frame makes a second defaults section replace the first
                // completely instead of adding to it.
                defaults = Frame();
                Float(element, "frameTime", defaults.mTime);
                ReadFrameBody(defaults, nullptr, "defaults", 0);
            } else if (NameIs(element, "frame")) {
                Frame frame;
                // Only the time is taken from the defaults; their elements stay in mDefaultFrame.
                // With a frameTime of 3, a frame without a time attribute gets 3 and one with
                // time="5" gets 5.
                frame.mTime = mScript.mDefaultFrame.mTime;
                Float(element, "time", frame.mTime);
                ReadFrameBody(frame, nullptr, "frame", 0);
                // The frame is added after its body has been read, so a frame in which an error
                // occurs is left out as a whole.
                mScript.mFrames.push_back(std::move(frame));
            } else if (NameIs(element, "skipRanges")) {
                ReadSkipRanges();
            } else {
                FailUnexpected(element.GetName());
            }
        }
    }

    void ReadSkipRanges()
    {
        XMLElement element;
        while (!NextIn(element, "skipRanges")) {
            if (!NameIs(element, "skipRange"))
                FailUnexpected(element.GetName());
            SkipRange range;
            // Both limits are required, and they are stored as written, in the order of the
            // script.
            if (!Float(element, "begTime", range.mBegin))
                Fail(kNoBeginTime);
            if (!Float(element, "endTime", range.mEnd))
                Fail(kNoEndTime);
            mScript.mSkipRanges.push_back(range);
            // Reads the range's own end tag. Left unread, it would be taken for the end of
            // skipRanges and the loop would stop after the first range.
            SkipRest(element);
        }
    }

    // The body of a frame, of the defaults or of a clip (owner: the clip, which takes the
    // moves, zooms and rotations of its body).
    void ReadFrameBody(Frame& frame, FrameBase* owner, const char* container, int depth)
    {
        XMLElement element;
        while (!NextIn(element, container)) {
            if (NameIs(element, "clip")) {
                // A frame's or the defaults' body has depth 0, so 64 clips can be nested in one
                // another and the 65th is refused.
                if (depth >= kMaxClipDepth)
                    Fail(FormatToString("clips nested deeper than %d", kMaxClipDepth));
                const auto clip = boost::make_shared<ClipCutscene>();
                // A clip is both an element and a frame, and each base has its own mTime, hence
                // the qualified names. Both start at the default time, but ReadCommon sees the
                // clip as a FrameBase, so a time attribute changes that side alone: with a default
                // of 3 and time="5", the element side has 5 and the frame side 3.
                clip->FrameBase::mTime = mScript.mDefaultFrame.mTime;
                clip->Frame::mTime = mScript.mDefaultFrame.mTime;
                ReadCommon(element, *clip);
                ReadFrameBody(*clip, clip.get(), "clip", depth + 1);
                frame.mElements.push_back(clip);
            } else if (NameIs(element, "text")) {
                const boost::shared_ptr<FrameText> text = ReadText(element);
                frame.mElements.push_back(text);
                // Both lists share one text object, so a change made through either is seen
                // through the other.
                frame.mTexts.push_back(text);
            } else if (NameIs(element, "image") || NameIs(element, "Image") || NameIs(element, "ImageEx")) {
                frame.mElements.push_back(ReadImage(element));
            } else if (NameIs(element, "focus")) {
                frame.mElements.push_back(ReadFocus(element));
            } else if (NameIs(element, "sound") || NameIs(element, "Sound")) {
                frame.mElements.push_back(ReadSound(element));
            } else if (owner == nullptr || !ReadAnimationChild(element, *owner)) {
                // Reached for unknown names, and also for a move, zoom or rotate directly in a
                // frame or in the defaults: there the owner is null and ReadAnimationChild is not
                // called.
                FailUnexpected(element.GetName());
            }
        }
    }

    // The attributes every element but a focus has, and its transform.
    static void ReadCommon(const XMLElement& element, FrameBase& base)
    {
        // Where two attributes feed one field, the later read wins: Path over name, transx over
        // positionX, scaleX over scale, fadingTime over both single fade times. So scale="2" with
        // scaleX="3" gives 3 across and 2 down. Fields without an attribute keep what the
        // element's constructor set, so reordering these reads changes the meaning of scripts that
        // use both.
        Text(element, "name", base.mName);
        Text(element, "Path", base.mName);
        Float(element, "positionX", base.mPositionX);
        Float(element, "transx", base.mPositionX);
        Float(element, "positionY", base.mPositionY);
        Float(element, "transy", base.mPositionY);
        float scale = 1.0f;
        if (Float(element, "scale", scale))
            base.mScaleX = base.mScaleY = scale;
        Float(element, "scaleX", base.mScaleX);
        Float(element, "scaleY", base.mScaleY);
        float rotate = 0.0f;
        Float(element, "rotate", rotate);
        int flipV = 0;
        int flipH = 0;
        Int(element, "bFlipV", flipV);
        Int(element, "bFlipH", flipH);
        Float(element, "delay", base.mDelay);
        Float(element, "time", base.mTime);
        Float(element, "fadeOutTime", base.mFadeOutTime);
        Float(element, "fadeInTime", base.mFadeInTime);
        float fading = 0.0f;
        if (Float(element, "fadingTime", fading))
            base.mFadeInTime = base.mFadeOutTime = fading;
        Float(element, "startAnimTime", base.mStartAnimTime);
        Float(element, "stopAnimTime", base.mStopAnimTime);

        // The order matters: flip, scale and rotation come before the translation, so the position
        // itself is not mirrored, scaled or turned. ReadImage relies on this when it multiplies
        // its alignment shift by the scale itself. The conditions leave out steps that would
        // change nothing, and a flip needs the value 1 exactly.
        const auto transform = boost::make_shared<TTransform>();
        if (flipH == 1 || flipV == 1)
            transform->ScaleBy(BrioVector2(flipH == 1 ? -1.0f : 1.0f, flipV == 1 ? -1.0f : 1.0f));
        if (base.mScaleX != 1.0f || base.mScaleY != 1.0f)
            transform->ScaleBy(BrioVector2(base.mScaleX, base.mScaleY));
        if (rotate != 0.0f)
            transform->RotateDegrees(rotate);
        transform->Translate(base.mPositionX, base.mPositionY);
        base.mTransform = transform;
    }

    boost::shared_ptr<FrameText> ReadText(const XMLElement& element)
    {
        const auto text = boost::make_shared<FrameText>();
        ReadCommon(element, *text);
        Float(element, "positionX", text->mPositionX);
        Float(element, "positionY", text->mPositionY);
        std::string justification;
        // A value other than the listed spellings of left and right means centred; a missing
        // attribute keeps the record's own default.
        if (Text(element, "justification", justification)) {
            if (justification == "RIGHT" || justification == "right" || justification == "Right")
                text->mJustification = TRenderableString::kRight;
            else if (justification == "LEFT" || justification == "left" || justification == "Left")
                text->mJustification = TRenderableString::kLeft;
            else
                text->mJustification = TRenderableString::kCenter;
        }
        Int(element, "wordWrap", text->mWordWrap);
        std::string dark;
        // Only the exact word "true" turns this on; unlike the flags of a sound, "1" counts as
        // false here.
        if (Text(element, "darkBackground", dark))
            text->mDarkBackground = dark == "true";
        ColorValue(element, text->mColor);
        std::string fontId;
        if (Text(element, "font", fontId)) {
            // An id no font has stops the read; a font not loaded is none.
            const std::shared_ptr<ResourceManager> resources = System::GetResourceManager();
            // A font named by the script is required, so having no resource manager is an error
            // here, while the constructor's default font may be absent.
            if (!resources)
                FailNoFont(fontId);
            try {
                text->mFont = resources->GetFontThrow(fontId);
            } catch (const std::exception&) {
                FailNoFont(fontId);
            }
        }
        Float(element, "delay", text->mDelay);
        Float(element, "time", text->mTime);
        // ReadCommon has already set both fades from this attribute; the text also keeps the value
        // in a field of its own.
        if (Float(element, "fadingTime", text->mFadingTime))
            text->mFadeInTime = text->mFadeOutTime = text->mFadingTime;
        std::string textId;
        Text(element, "sText", textId);
        StripLocalizedPrefix(textId);

        // Built after the font, justification, wrap width and colour are settled, since it is
        // handed them here. It gets a plain font pointer, so giving mFont another font later does
        // not reach a renderable that already exists.
        text->mText = boost::make_shared<TRenderableString>(textId, text->mFont.get());
        text->mText->SetJustification(text->mJustification);
        text->mText->SetBoxWidth(static_cast<float>(text->mWordWrap));
        text->mText->SetColor(text->mColor);
        ReadAnimationChildren(*text, "text");
        return text;
    }

    boost::shared_ptr<FrameImage> ReadImage(const XMLElement& element)
    {
        const auto image = boost::make_shared<FrameImage>();
        ReadCommon(element, *image);
        Color color;
        // Whether colour, filtering and blending were given is remembered apart from their values,
        // so that an absent attribute leaves the image's own setting untouched. These attributes
        // are read before the image is created, so a malformed number ends the read first.
        const bool colorGiven = ColorValue(element, color);
        int filtering = 0;
        const bool filteringGiven = Int(element, "Filtering", filtering);
        int align = 0;
        int valign = 0;
        std::string text;
        // 1 stands for left, 2 for right and 0 for centred, which other words also give; valign
        // uses the same scheme for top and bottom.
        if (Text(element, "align", text))
            align = text == "left" ? 1 : text == "right" ? 2 : 0;
        if (Text(element, "valign", text))
            valign = text == "top" ? 1 : text == "bottom" ? 2 : 0;
        bool additive = false;
        const bool additiveGiven = Bool(element, "additive", additive);

        image->mImage = boost::make_shared<TImageExRenderable>(image->mName);
        if (image->mImage->GetImage() == nullptr)
            Fail(FormatToString(kNoImage, Quoted(image->mName.c_str()).c_str()));
        // The position becomes an edge of the image instead of its centre.
        const float halfWidth = static_cast<float>(image->mImage->GetWidth()) * 0.5f;
        const float halfHeight = static_cast<float>(image->mImage->GetHeight()) * 0.5f;
        // The shift is half the image's size times its scale, because the transform already holds
        // the scale and a later translation is not scaled by it. An image 200 wide with scaleX 1.5
        // and align="left" at 300 moves by 100 * 1.5 = 150, so its centre is at 450 and its left
        // edge at 300.
        if (align == 1)
            image->mTransform->Translate(halfWidth * image->mScaleX, 0.0f);
        else if (align == 2)
            image->mTransform->Translate(-halfWidth * image->mScaleX, 0.0f);
        if (valign == 1)
            image->mTransform->Translate(0.0f, halfHeight * image->mScaleY);
        else if (valign == 2)
            image->mTransform->Translate(0.0f, -halfHeight * image->mScaleY);
        if (colorGiven) {
            image->mImage->SetColor(color);
            image->mImage->SetUseOwnColor(true);
        }
        // A given value other than 1 switches linear filtering off.
        if (filteringGiven)
            image->mImage->SetLinearFiltering(filtering == 1);
        // An explicit "0" sets mode 0, which is not the same as leaving the attribute out.
        if (additiveGiven)
            image->mImage->SetBlendMode(additive ? 1 : 0);
        ReadAnimationChildren(*image, element.GetName());
        return image;
    }

    boost::shared_ptr<FrameImage> ReadFocus(const XMLElement& element)
    {
        // A focus shares the image record but is marked by mFocus, and no picture is loaded and no
        // transform built for it here. Code that walks the images must therefore test the mark
        // first. ReadCommon is not used, so attributes such as scale or fadeOutTime have no effect
        // on a focus.
        const auto focus = boost::make_shared<FrameImage>();
        focus->mFocus = true;
        Float(element, "positionX", focus->mPositionX);
        Float(element, "positionY", focus->mPositionY);
        Float(element, "delay", focus->mDelay);
        Float(element, "time", focus->mTime);
        unsigned int alpha = 0;
        // Only the low byte is kept: 300 becomes 44, and "-1", wrapped around by ParseUnsigned,
        // becomes 255.
        if (Unsigned(element, "alpha", alpha))
            focus->mFocusAlpha = static_cast<std::uint8_t>(alpha & 0xFFu);
        Float(element, "fadeInTime", focus->mFadeInTime);
        ReadAnimationChildren(*focus, "focus");
        return focus;
    }

    boost::shared_ptr<FrameSound> ReadSound(const XMLElement& element)
    {
        const auto sound = boost::make_shared<FrameSound>();
        ReadCommon(element, *sound);
        Text(element, "id", sound->mSoundId);
        // Looping and fadeout accept words as well as digits, whereas an image's additive takes
        // digits only.
        Flag(element, "looping", sound->mLooping);
        Flag(element, "fadeout", sound->mFadeOut);
        Int(element, "balance", sound->mBalance);
        Double(element, "volume", sound->mVolume);
        ReadAnimationChildren(*sound, element.GetName());
        return sound;
    }

    void ReadAnimationChildren(FrameBase& owner, const char* container)
    {
        XMLElement element;
        // Even for an element without animations this loop is needed, because it reads the
        // element's end tag. Children other than move, zoom and rotate, such as an image inside a
        // text, stop the read.
        while (!NextIn(element, container)) {
            if (!ReadAnimationChild(element, owner))
                FailUnexpected(element.GetName());
        }
    }

    // A "move", "zoom" or "rotate" of the owner, read up to its end; false for other elements.
    bool ReadAnimationChild(const XMLElement& element, FrameBase& owner)
    {
        // On false nothing beyond the start tag has been read and the owner is unchanged, so the
        // caller can still name the element in its error. Repeated animations are appended in
        // script order.
        if (NameIs(element, "move")) {
            ImageMove move;
            Float(element, "speedX", move.mSpeedX);
            Float(element, "speedY", move.mSpeedY);
            Float(element, "delay", move.mDelay);
            Float(element, "time", move.mTime);
            Float(element, "accelTime", move.mAccelTime);
            Float(element, "slowdownTime", move.mSlowdownTime);
            owner.mMoves.push_back(move);
        } else if (NameIs(element, "zoom")) {
            ZoomStep zoom;
            float scale = 1.0f;
            // One scale sets both axes; a zoom has no separate attributes for them.
            if (Float(element, "scale", scale))
                zoom.mScaleX = zoom.mScaleY = scale;
            Float(element, "delay", zoom.mDelay);
            Float(element, "time", zoom.mTime);
            owner.mZooms.push_back(zoom);
        } else if (NameIs(element, "rotate")) {
            RotateStep rotation;
            Float(element, "angle", rotation.mAngle);
            Float(element, "delay", rotation.mDelay);
            Float(element, "time", rotation.mTime);
            owner.mRotations.push_back(rotation);
        } else {
            return false;
        }
        // Ignores whatever the animation element contains and takes its end tag, which the
        // caller's loop would otherwise mistake for the owner's.
        SkipRest(element);
        return true;
    }

    CutsceneScript& mScript;
    XMLParser& mParser;
};

bool CutsceneScript::ReadScript(XMLParser& parser)
{
    // Cleared first so that a failed read cannot mix old frames with new ones. References into
    // mFrames from an earlier read are invalid from here on.
    mFrames.clear();
    mDefaultFrame = Frame();
    mSkipRanges.clear();
    mScriptError.clear();
    try {
        Reader(*this, parser).ReadDocument();
        return true;
    } catch (const std::exception& error) {
        // Cut here as well, because exceptions thrown by the standard library or other calls did
        // not pass through Fail.
        mScriptError = Reader::CutMessage(error.what());
    } catch (...) {
        mScriptError = "an unknown error";
    }
    return false;
}

bool CutsceneScript::ReadScriptFile(const std::string& path)
{
    XMLParser parser;
    // When the file does not open, the script is emptied just as ReadScript would do, so no
    // earlier cutscene remains. A false result thus means an empty script here, but possibly some
    // usable frames when the file opened and the read failed later.
    if (parser.OpenFile(path))
        return ReadScript(parser);
    mFrames.clear();
    mDefaultFrame = Frame();
    mSkipRanges.clear();
    mScriptError = Reader::CutMessage(FormatToString(Reader::kNoFile, Reader::Quoted(path.c_str()).c_str()));
    return false;
}

} // namespace Brio
