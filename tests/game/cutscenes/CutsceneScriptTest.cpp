// The cutscene script reader: script snippets read from memory, each giving the model it reads
// or the message that stops it (and what was read before the message).
#include "CutsceneTestSupport.h"

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Renderer.h"
#include "framework/files/XMLParser.h"
#include "framework/scene/ImageRenderable.h"
#include "framework/scene/RenderableString.h"
#include "framework/scene/Transform.h"

#include <cmath>
#include <functional>

namespace BrioTest {
namespace {

using Brio::CutsceneScript;
using Frame = CutsceneScript::Frame;
using FrameBase = CutsceneScript::FrameBase;
using FrameImage = CutsceneScript::FrameImage;
using FrameText = CutsceneScript::FrameText;
using FrameSound = CutsceneScript::FrameSound;
using ClipCutscene = CutsceneScript::ClipCutscene;

// Each call has its own parser over the text in memory, passed by length and not by terminator.
// The return value is ReadScript's own: false means the read stopped, and the reason is then in
// the script's GetScriptError.
bool ReadText(CutsceneScript& script, const std::string& text)
{
    Brio::XMLParser parser;
    EXPECT_TRUE(parser.OpenMemory("script.xml", text.data(), text.size()));
    return script.ReadScript(parser);
}

// The index counts a frame's elements in script order, texts included. A wrong index makes at()
// throw and a wrong type throws here, so a bad lookup fails the test with an exception instead of
// going through a null pointer. The reference points into the script's own element, so use it
// before the script is read again or destroyed.
template <class T>
const T& Element(const CutsceneScript& script, std::size_t frame, std::size_t element)
{
    const auto* typed = dynamic_cast<const T*>(script.GetFrames().at(frame).mElements.at(element).get());
    if (typed == nullptr)
        throw std::runtime_error("element of another kind");
    return *typed;
}

// Gives one time per frame in script order, so a single comparison checks how many frames were
// kept, their order and their times.
std::vector<float> FrameTimes(const CutsceneScript& script)
{
    std::vector<float> times;
    for (const Frame& frame : script.GetFrames())
        times.push_back(frame.mTime);
    return times;
}

// One row of the table: the script to read, the expected result with its message, and an optional
// look at the model.
struct ReadCase {
    const char* name;
    std::string script;
    bool read;          // read to the root's end
    std::string error;  // the message when not
    // May be null when the result and message say enough. It also runs after a failed read, to
    // show what the script keeps from before the error.
    std::function<void(const CutsceneScript&)> check;
};

// The base fixture supplies the loaded images, fonts and sound that the scripts here refer to by
// id.
class CutsceneScriptTest : public CutsceneTest {};

// Each row is read into a new CutsceneScript, so rows do not depend on each other's order. An
// ASSERT inside a row's lambda leaves just that lambda, and the loop goes on with the next row.
TEST_F(CutsceneScriptTest, SnippetsGiveTheirModelOrTheirMessage)
{
    // Lambdas that compare with loaded resources capture this to reach the fixture; the others
    // need nothing but the script they are given.
    const std::vector<ReadCase> cases = {
        {"the root must be cutscene", "<?xml version='1.0'?><scene><frame/></scene>", false,
         "Oczekiwa³em sekcji 'cutscene' a dosta³em 'scene'",
         [](const CutsceneScript& s) { EXPECT_TRUE(s.GetFrames().empty()); }},
        {"an empty document has no root", "<!-- nothing -->", false, "Oczekiwa³em sekcji 'cutscene' a dosta³em ''",
         nullptr},
        {"an end tag first is unexpected", "</frame><cutscene/>", false, "Nieoczekiwana sekcja 'frame'", nullptr},
        {"comments and instructions are passed over",
         "<?xml version='1.0'?><!-- a --><cutscene><?pi x?><!-- b --><frame/><!-- c --></cutscene>", true, "",
         [](const CutsceneScript& s) { EXPECT_EQ(FrameTimes(s), (std::vector<float>{5.0f})); }},
        {"defaults count for the frames after them only",
         "<cutscene><frame/><defaults frameTime='3'/><frame/><frame time='2'/><frame/></cutscene>", true, "",
         [](const CutsceneScript& s) {
             // The first frame comes before the defaults and keeps 5. The second takes 3, the
             // third its own 2, and the fourth is back at 3, so a frame's own time does not alter
             // the default.
             EXPECT_EQ(FrameTimes(s), (std::vector<float>{5.0f, 3.0f, 2.0f, 3.0f}));
             EXPECT_EQ(s.GetDefaultFrame().mTime, 3.0f);
         }},
        {"defaults without frameTime start over at 5 s",
         "<cutscene><defaults frameTime='3'/><defaults/><frame/></cutscene>", true, "",
         [](const CutsceneScript& s) { EXPECT_EQ(FrameTimes(s), (std::vector<float>{5.0f})); }},
        {"the elements of defaults are read but shown nowhere",
         "<cutscene><defaults frameTime='2'><image Path='IMAGE_A'/><clip><text/></clip></defaults><frame/></cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             // The two are the image and the clip. The text is inside the clip and is not counted
             // here.
             EXPECT_EQ(s.GetDefaultFrame().mElements.size(), 2u);
             ASSERT_EQ(s.GetFrames().size(), 1u);
             EXPECT_TRUE(s.GetFrames()[0].mElements.empty());
             // Elements keep the order of the script, so index 1 is the clip; the cast relies on
             // that order.
             const auto& clip = static_cast<const ClipCutscene&>(*s.GetDefaultFrame().mElements[1]);
             EXPECT_EQ(clip.FrameBase::mTime, 2.0f) << "a clip's time defaults to the default frame time";
         }},
        {"Path wins over name and transx over positionX",
         "<cutscene><frame><image name='IMAGE_B' Path='IMAGE_A' positionX='10' transx='20' positionY='5'/>"
         "<Image Path='IMAGE_B' name='IMAGE_A' transy='7' positionY='9'/></frame></cutscene>",
         true, "",
         [this](const CutsceneScript& s) {
             const auto& first = Element<FrameImage>(s, 0, 0);
             // The first image names IMAGE_B before Path and the second names IMAGE_A after it, so
             // the pair shows that Path's priority does not come from attribute order.
             EXPECT_EQ(first.mName, "IMAGE_A");
             // The renderable must hold the very image the resource manager hands out for the id,
             // so the pointers are compared.
             EXPECT_EQ(first.mImage->GetImage(), resources->GetImage("IMAGE_A"));
             EXPECT_EQ(first.mPositionX, 20.0f);
             EXPECT_EQ(first.mPositionY, 5.0f);
             // transx replaces just the horizontal value: positionX 10 gives way to 20, while
             // positionY 5 stays because there is no transy.
             EXPECT_EQ(first.mTransform->GetPosition(), Brio::BrioVector2(20.0f, 5.0f));
             const auto& second = Element<FrameImage>(s, 0, 1);
             EXPECT_EQ(second.mName, "IMAGE_B") << "whatever the order in the element";
             // This element gives neither positionX nor transx, so the default applies: 512 is
             // half the 1024 width that the fixture sets.
             EXPECT_EQ(second.mPositionX, 512.0f) << "an image stands in the middle of the screen by default";
             // transy is 7 and stands before positionY 9 in the element, yet it is the one kept.
             EXPECT_EQ(second.mPositionY, 7.0f);
         }},
        {"flips, then scale, then rotation, then the position",
         "<cutscene><frame><ImageEx Path='IMAGE_A' bFlipH='1' scale='2' scaleY='3' rotate='90' positionX='4' "
         "positionY='6' delay='1' time='2' fadingTime='0.5' fadeInTime='9' startAnimTime='0' stopAnimTime='3'/>"
         "</frame></cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             const auto& image = Element<FrameImage>(s, 0, 0);
             EXPECT_EQ(image.mScaleX, 2.0f);
             // scale='2' sets both axes and scaleY='3' then replaces the vertical one, leaving 2
             // and 3.
             EXPECT_EQ(image.mScaleY, 3.0f);
             // The flip shows in the transform as a negative horizontal scale, -2, while mScaleX
             // above stays at the 2 that was read.
             EXPECT_EQ(image.mTransform->GetScale(), Brio::BrioVector2(-2.0f, 3.0f));
             // The angle is compared with a small tolerance, unlike the scale and position around
             // it, which must match exactly.
             EXPECT_NEAR(image.mTransform->GetRotationDegrees(), 90.0f, 1e-3f);
             // The position is applied last, so the scale and rotation leave it at 4, 6.
             EXPECT_EQ(image.mTransform->GetPosition(), Brio::BrioVector2(4.0f, 6.0f));
             EXPECT_EQ(image.mDelay, 1.0f);
             EXPECT_EQ(image.mTime, 2.0f);
             EXPECT_EQ(image.mFadeInTime, 0.5f) << "fadingTime is read after fadeInTime";
             // The single fadingTime sets both fades, which is why the 9 given as fadeInTime is
             // gone and the fade out has a value without an attribute of its own.
             EXPECT_EQ(image.mFadeOutTime, 0.5f);
             EXPECT_EQ(image.mStartAnimTime, 0.0f);
             EXPECT_EQ(image.mStopAnimTime, 3.0f);
         }},
        {"align and valign put an edge on the position",
         "<cutscene><frame><image Path='IMAGE_A' positionX='100' positionY='100' scale='2' align='left' "
         "valign='bottom'/><image Path='IMAGE_A' positionX='100' positionY='100' align='right' valign='top'/>"
         "<image Path='IMAGE_A' positionX='100' positionY='100' align='center' valign='middle'/></frame></cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             // IMAGE_A is 64 by 32 and scale 2 makes it 128 by 64. With its left edge at 100 the
             // centre is at 100 + 64 = 164; with its bottom edge at 100 it is at 100 - 32 = 68.
             // The scaled size counts, not the picture's own.
             EXPECT_EQ(Element<FrameImage>(s, 0, 0).mTransform->GetPosition(), Brio::BrioVector2(164.0f, 68.0f));
             // Unscaled, the half sizes are 32 and 16: the right edge at 100 puts the centre at
             // 68, and the top edge at 100 puts it at 116.
             EXPECT_EQ(Element<FrameImage>(s, 0, 1).mTransform->GetPosition(), Brio::BrioVector2(68.0f, 116.0f));
             // center and middle leave the centre on the given position.
             EXPECT_EQ(Element<FrameImage>(s, 0, 2).mTransform->GetPosition(), Brio::BrioVector2(100.0f, 100.0f));
         }},
        {"an image's colour, filtering and blending",
         "<cutscene><frame><image Path='IMAGE_A' color='0x80Ff0010' Filtering='0' additive='1'/>"
         "<image Path='IMAGE_A' color='80FF0010' Filtering='1' additive='0'/></frame></cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             const auto& tinted = *Element<FrameImage>(s, 0, 0).mImage;
             EXPECT_TRUE(tinted.GetUseOwnColor());
             // The hex digits may mix upper and lower case; the first two, 80, end up in the top
             // byte of the packed colour.
             EXPECT_EQ(tinted.GetColor().ToInt(), 0x80FF0010u);
             EXPECT_FALSE(tinted.GetLinearFiltering());
             int source = 0;
             int destination = 0;
             tinted.GetBlendFactors(source, destination);
             // GetBlendFactors fills both variables, but the destination factor is what tells
             // additive from normal blending here.
             EXPECT_EQ(destination, Brio::kBlendOne) << "additive";
             const auto& plain = *Element<FrameImage>(s, 0, 1).mImage;
             // The same digits as above without the 0x prefix leave the image without a colour of
             // its own, and the read still succeeds.
             EXPECT_FALSE(plain.GetUseOwnColor()) << "a colour without 0x is ignored";
             EXPECT_TRUE(plain.GetLinearFiltering());
             plain.GetBlendFactors(source, destination);
             EXPECT_EQ(destination, Brio::kBlendInvSrcAlpha) << "normal";
         }},
        {"a text and its attributes",
         "<cutscene><frame><text sText='L#TITLE' font='FONT_TITLE' positionX='300' positionY='200' transx='50' "
         "justification='Right' wordWrap='400' darkBackground='true' color='0xFF102030' delay='1' time='2' "
         "fadingTime='0.5'/><text sText='L#' justification='middle' darkBackground='True' color='102030'/>"
         "<text sText='PLAIN' justification='LEFT'/></frame></cutscene>",
         true, "",
         [this](const CutsceneScript& s) {
             // An ASSERT, because the checks below index into the list.
             ASSERT_EQ(s.GetFrames()[0].mTexts.size(), 3u);
             const auto& text = Element<FrameText>(s, 0, 0);
             // The addresses are compared: both lists hold the same object, not two copies of it.
             EXPECT_EQ(s.GetFrames()[0].mTexts[0].get(), &text) << "a text is also in the text list";
             // The L# prefix marks a text id and is taken off, so L#TITLE becomes TITLE.
             EXPECT_EQ(text.mText->GetTextId(), "TITLE");
             EXPECT_EQ(text.mFont, resources->GetFont("FONT_TITLE"));
             EXPECT_EQ(text.mText->GetFont(), text.mFont.get());
             EXPECT_EQ(text.mPositionX, 300.0f) << "read again after the common attributes";
             // transx='50' goes into the transform, and after that positionX='300' is written to
             // the field. The two therefore differ on purpose, and reading the attributes in
             // another order would change one of them.
             EXPECT_EQ(text.mTransform->GetPosition().x, 50.0f) << "the transform is made before";
             // Right gives 1 here and LEFT gives -1 in the third text, so the letter case of the
             // value does not matter.
             EXPECT_EQ(text.mJustification, 1);
             EXPECT_EQ(text.mText->GetJustification(), 1);
             EXPECT_EQ(text.mWordWrap, 400);
             // The wrap width is kept as a whole number in the element and handed to the drawn
             // string as its box width.
             EXPECT_EQ(text.mText->GetBoxWidth(), 400.0f);
             EXPECT_TRUE(text.mDarkBackground);
             EXPECT_EQ(text.mText->GetColor().ToInt(), 0xFF102030u);
             EXPECT_EQ(text.mFadingTime, 0.5f);
             // For a text, fadingTime fills its own field and both fades.
             EXPECT_EQ(text.mFadeInTime, 0.5f);
             EXPECT_EQ(text.mFadeOutTime, 0.5f);
             const auto& bare = Element<FrameText>(s, 0, 1);
             EXPECT_EQ(bare.mText->GetTextId(), "L#") << "L# alone is an id of its own";
             EXPECT_EQ(bare.mJustification, 0);
             // The second text says True with a capital, which does not turn the background on,
             // although justification accepts mixed case.
             EXPECT_FALSE(bare.mDarkBackground) << "only exactly true";
             // 102030 has no 0x, so the colour stays at opaque white.
             EXPECT_EQ(bare.mColor.ToInt(), 0xFFFFFFFFu) << "a colour without 0x is ignored";
             EXPECT_EQ(bare.mFont, resources->GetFont("FONT_DEFAULT"));
             EXPECT_EQ(bare.mWordWrap, 1024) << "the application's width";
             EXPECT_EQ(bare.mPositionX, 0.0f);
             EXPECT_EQ(Element<FrameText>(s, 0, 2).mJustification, -1);
         }},
        {"a focus reads only its own attributes",
         "<cutscene><frame><focus positionX='10' positionY='20' delay='1' time='2' alpha='300' fadeInTime='0.5' "
         "fadeOutTime='7' Path='IMAGE_NONE' scale='3'><move speedX='5'/></focus></frame></cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             const auto& focus = Element<FrameImage>(s, 0, 0);
             EXPECT_TRUE(focus.mFocus);
             // A focus has neither transform nor image, so code that walks a frame's elements must
             // test both pointers before using them. Its Path names a picture that does not exist,
             // and the read succeeds because Path is not looked at.
             EXPECT_FALSE(focus.mTransform);
             EXPECT_FALSE(focus.mImage);
             EXPECT_EQ(focus.mPositionX, 10.0f);
             EXPECT_EQ(focus.mPositionY, 20.0f);
             EXPECT_EQ(focus.mDelay, 1.0f);
             EXPECT_EQ(focus.mTime, 2.0f);
             // The alpha is kept modulo 256, not clamped: 300 becomes 44.
             EXPECT_EQ(focus.mFocusAlpha, 300 % 256);
             EXPECT_EQ(focus.mFadeInTime, 0.5f);
             // fadeOutTime='7' is in the script but is not one of the attributes a focus reads, so
             // the field keeps 0. The scale below is passed over in the same way and stays 1.
             EXPECT_EQ(focus.mFadeOutTime, 0.0f);
             EXPECT_EQ(focus.mScaleX, 1.0f);
             // Child moves are still read, even though most of the image's attributes are not.
             EXPECT_EQ(focus.mMoves.size(), 1u);
         }},
        {"sounds",
         "<cutscene><frame><sound id='SND_CHIME' looping='true' fadeout='1' balance='-20' volume='0.5' delay='2' "
         "time='3'/><Sound id='SND_CHIME' looping='0' fadeout='false'/></frame></cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             const auto& sound = Element<FrameSound>(s, 0, 0);
             EXPECT_EQ(sound.mSoundId, "SND_CHIME");
             // The two sounds together cover the four accepted spellings of a boolean: true, 1, 0
             // and false.
             EXPECT_TRUE(sound.mLooping);
             EXPECT_TRUE(sound.mFadeOut);
             EXPECT_EQ(sound.mBalance, -20);
             EXPECT_EQ(sound.mVolume, 0.5);
             EXPECT_EQ(sound.mDelay, 2.0f);
             EXPECT_EQ(sound.mTime, 3.0f);
             const auto& quiet = Element<FrameSound>(s, 0, 1);
             EXPECT_FALSE(quiet.mLooping);
             EXPECT_FALSE(quiet.mFadeOut);
             // A sound without a volume plays at the full 1.0.
             EXPECT_EQ(quiet.mVolume, 1.0);
         }},
        {"moves, zooms and rotations belong to the element and to the clip around them",
         "<cutscene><frame><clip name='group' time='4'><move speedX='100' time='2' accelTime='1' slowdownTime='1'/>"
         "<image Path='IMAGE_A'><move speedX='1' speedY='2' delay='3'><ignored><move/></ignored></move>"
         "<zoom scale='2' delay='1'/><rotate angle='90' time='0'/></image><zoom/><rotate angle='45'/>"
         "<clip><text/></clip></clip></frame></cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             const auto& clip = Element<ClipCutscene>(s, 0, 0);
             EXPECT_EQ(clip.mName, "group");
             // The qualified name picks the time that the clip has through FrameBase.
             EXPECT_EQ(clip.FrameBase::mTime, 4.0f);
             ASSERT_EQ(clip.mMoves.size(), 1u);
             EXPECT_EQ(clip.mMoves[0].mSpeedX, 100.0f);
             EXPECT_EQ(clip.mMoves[0].mTime, 2.0f);
             EXPECT_EQ(clip.mMoves[0].mAccelTime, 1.0f);
             EXPECT_EQ(clip.mMoves[0].mSlowdownTime, 1.0f);
             // The empty zoom element still adds an entry, filled with the defaults: scale 1 over
             // 1 second.
             ASSERT_EQ(clip.mZooms.size(), 1u);
             EXPECT_EQ(clip.mZooms[0].mScaleX, 1.0f);
             EXPECT_EQ(clip.mZooms[0].mTime, 1.0f);
             ASSERT_EQ(clip.mRotations.size(), 1u);
             EXPECT_EQ(clip.mRotations[0].mAngle, 45.0f);
             // The two elements are the image and the nested clip. Moves, zooms and rotations go
             // to lists of their own and take no index here.
             ASSERT_EQ(clip.mElements.size(), 2u);
             EXPECT_TRUE(clip.mTexts.empty()) << "the nested clip keeps its own text";
             const auto& image = dynamic_cast<const FrameImage&>(*clip.mElements[0]);
             ASSERT_EQ(image.mMoves.size(), 1u) << "the inside of a move is passed over";
             EXPECT_EQ(image.mMoves[0].mSpeedY, 2.0f);
             EXPECT_EQ(image.mMoves[0].mDelay, 3.0f);
             // No time is given for this move, so it gets the default of 1 second.
             EXPECT_EQ(image.mMoves[0].mTime, 1.0f);
             ASSERT_EQ(image.mZooms.size(), 1u);
             // A plain scale='2' on a zoom also reaches the vertical axis.
             EXPECT_EQ(image.mZooms[0].mScaleY, 2.0f);
             EXPECT_EQ(image.mZooms[0].mDelay, 1.0f);
             ASSERT_EQ(image.mRotations.size(), 1u);
             // An explicit 0 is kept as it is and not taken for a missing time.
             EXPECT_EQ(image.mRotations[0].mTime, 0.0f);
             const auto& inner = dynamic_cast<const ClipCutscene&>(*clip.mElements[1]);
             EXPECT_EQ(inner.mTexts.size(), 1u);
         }},
        {"a move directly in a frame is unexpected",
         "<cutscene><frame time='1'/><frame><move speedX='3'/></frame></cutscene>", false,
         "Nieoczekiwana sekcja 'move'",
         [](const CutsceneScript& s) { EXPECT_EQ(FrameTimes(s), (std::vector<float>{1.0f})); }},
        {"an element inside an image is unexpected", "<cutscene><frame><image Path='IMAGE_A'><text/></image></frame>"
         "</cutscene>", false, "Nieoczekiwana sekcja 'text'", nullptr},
        {"text inside a frame is unexpected", "<cutscene><frame>words</frame></cutscene>", false,
         "Nieoczekiwana sekcja '#text'", nullptr},
        {"an unknown section of the script",
         "<cutscene><frame/><skipRanges><skipRange begTime='1' endTime='2'/></skipRanges><music/></cutscene>", false,
         "Nieoczekiwana sekcja 'music'",
         [](const CutsceneScript& s) {
             // The unknown section ends the read, but the frame and the skip range before it stay
             // in the model.
             EXPECT_EQ(s.GetFrames().size(), 1u);
             EXPECT_EQ(s.GetSkipRanges().size(), 1u);
         }},
        {"skip ranges",
         "<cutscene><skipRanges><skipRange begTime='1' endTime='2.5'/><skipRange begTime='4' endTime='6'>"
         "<note/></skipRange></skipRanges><skipRanges/></cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             // The note inside the second range is passed over, and the empty skipRanges section
             // adds nothing and is no error.
             ASSERT_EQ(s.GetSkipRanges().size(), 2u);
             EXPECT_EQ(s.GetSkipRanges()[0].mBegin, 1.0f);
             EXPECT_EQ(s.GetSkipRanges()[0].mEnd, 2.5f);
             EXPECT_EQ(s.GetSkipRanges()[1].mBegin, 4.0f);
             EXPECT_EQ(s.GetSkipRanges()[1].mEnd, 6.0f);
         }},
        {"a skip range without its end stops the read; what was read stays",
         "<cutscene><frame time='2'/><skipRanges><skipRange begTime='0' endTime='1'/><skipRange begTime='4'/>"
         "</skipRanges><frame/></cutscene>",
         false, "Brak parametru endTime",
         [](const CutsceneScript& s) {
             // The frame after the failing section is not read, so the list ends with the 2 second
             // frame.
             EXPECT_EQ(FrameTimes(s), (std::vector<float>{2.0f}));
             // The range with both ends was already stored; the one lacking endTime is not added,
             // even in part.
             EXPECT_EQ(s.GetSkipRanges().size(), 1u);
         }},
        {"a skip range without its beginning", "<cutscene><skipRanges><skipRange endTime='4'/></skipRanges></cutscene>",
         false, "Brak parametru begTime", nullptr},
        {"another child of skipRanges", "<cutscene><skipRanges><range/></skipRanges></cutscene>", false,
         "Nieoczekiwana sekcja 'range'", nullptr},
        {"an image without its picture",
         "<cutscene><frame/><frame><image Path='IMAGE_NONE'/></frame></cutscene>", false,
         "Nie mo¿na wczytaæ obrazka 'IMAGE_NONE'",
         [](const CutsceneScript& s) { EXPECT_EQ(s.GetFrames().size(), 1u); }},
        {"a font that no font has", "<cutscene><frame><text font='FONT_NONE'/></frame></cutscene>", false,
         "Font resource not found: FONT_NONE", nullptr},
        {"a number that does not convert", "<cutscene><frame time='soon'/></cutscene>", false,
         "attribute time=\"soon\" is not a number", nullptr},
        {"numbers convert whole, with a sign and an exponent",
         "<cutscene><frame time='+2.5e0'/><frame><image Path='IMAGE_A' positionX='-.5' bFlipH='+1'/></frame>"
         "</cutscene>",
         true, "",
         [](const CutsceneScript& s) {
             EXPECT_EQ(s.GetFrames()[0].mTime, 2.5f);
             // A number may start with its decimal point, so -.5 is read as minus one half.
             EXPECT_EQ(Element<FrameImage>(s, 1, 0).mPositionX, -0.5f);
             // +1 counts as 1 for the flip, which turns the default horizontal scale of 1 into -1.
             EXPECT_EQ(Element<FrameImage>(s, 1, 0).mTransform->GetScale().x, -1.0f);
         }},
        {"a number with more after it", "<cutscene><frame time='2s'/></cutscene>", false,
         "attribute time=\"2s\" is not a number", nullptr},
        {"infinity is not a time", "<cutscene><frame time='inf'/></cutscene>", false,
         "attribute time=\"inf\" is not a number", nullptr},
        {"a whole number", "<cutscene><frame><text wordWrap='12.5'/></frame></cutscene>", false,
         "attribute wordWrap=\"12.5\" is not a whole number", nullptr},
        {"a boolean written as a number", "<cutscene><frame><sound looping='yes'/></frame></cutscene>", false,
         "attribute looping=\"yes\" is not 1 or 0", nullptr},
        {"a script cut short", "<cutscene><frame time='1'/><frame><image Path='IMAGE_A'>", false,
         "the script ends inside 'image'",
         [](const CutsceneScript& s) { EXPECT_EQ(FrameTimes(s), (std::vector<float>{1.0f})); }},
        {"broken XML", "<cutscene><frame time='1'/><frame time='2></cutscene>", false, "XML syntax error in line 1",
         [](const CutsceneScript& s) { EXPECT_EQ(FrameTimes(s), (std::vector<float>{1.0f})); }},
    };
    for (const ReadCase& c : cases) {
        // Adds the row's name to any failure below, which would otherwise point at the same few
        // lines for all rows.
        SCOPED_TRACE(c.name);
        CutsceneScript script;
        EXPECT_EQ(ReadText(script, c.script), c.read);
        // Compared for good reads too, where the message has to be empty.
        EXPECT_EQ(script.GetScriptError(), c.error);
        // Calling an empty std::function throws, so rows with nullptr are skipped here.
        if (c.check)
            c.check(script);
    }
}

// Tests both sides of the limit: 65 nested clips are refused and 64 are read.
TEST_F(CutsceneScriptTest, ClipsNestOnlySoDeep)
{
    std::string deep = "<cutscene><frame>";
    for (int i = 0; i < 64; ++i)
        deep += "<clip>";
    // This is the 65th clip. The text stops right after it with nothing closed, yet the expected
    // message is the one about depth, so the limit is reported before the missing end tags are
    // noticed.
    deep += "<clip/>";
    CutsceneScript script;
    EXPECT_FALSE(ReadText(script, deep));
    EXPECT_EQ(script.GetScriptError(), "clips nested deeper than 64");

    std::string allowed = "<cutscene><frame>";
    for (int i = 0; i < 64; ++i)
        allowed += "<clip>";
    for (int i = 0; i < 64; ++i)
        allowed += "</clip>";
    allowed += "</frame></cutscene>";
    // The script object that has just failed is used again, so this also shows that an earlier
    // error does not carry over into a good read.
    EXPECT_TRUE(ReadText(script, allowed)) << script.GetScriptError();
}

TEST_F(CutsceneScriptTest, ALongMessageIsCutAtACharacter)
{
    CutsceneScript script;
    // Long enough to push the message well past its limit of 1023 bytes.
    const std::string name(2000, 'x');
    EXPECT_FALSE(ReadText(script, "<cutscene><frame><image Path='" + name + "'/></frame></cutscene>"));
    EXPECT_EQ(script.GetScriptError().size(), 1023u);
    const std::string prefix = "Nie mo¿na wczytaæ obrazka '";
    // The limit counts bytes. The prefix has 27 characters, two of them taking two bytes, so 29
    // bytes, which leaves room for 994 of the x characters. The closing quote falls off with the
    // rest.
    EXPECT_EQ(script.GetScriptError(), prefix + name.substr(0, 1023 - prefix.size()));

    // A two-byte character across the limit is left out whole.
    const std::string padded = std::string(1022 - prefix.size(), 'y') + "¿";
    // Prefix and padding fill 1022 bytes, so the last character would take bytes 1023 and 1024.
    // Keeping its first byte alone would leave broken UTF-8, so the message ends at 1022.
    EXPECT_FALSE(ReadText(script, "<cutscene><frame><image Path='" + padded + "'/></frame></cutscene>"));
    EXPECT_EQ(script.GetScriptError().size(), 1022u);
}

// Names and values from the script are repeated in messages, so each control byte or byte that is
// not valid UTF-8 is written out as a backslash, an x and two hex digits. The message's own Polish
// letters are valid UTF-8 and stay as they are.
TEST_F(CutsceneScriptTest, AMessageQuotesTheControlAndStrayBytesItEchoes)
{
    const struct {
        const char* name;
        std::string script;
        // A doubled backslash here stands for one in the message: byte 0x1b in the script is
        // expected as the four characters \x1b.
        std::string error;
    } cases[] = {
        {"the root's name", "<\x1b[2J/>", "Oczekiwa\u00b3em sekcji 'cutscene' a dosta\u00b3em '\\x1b[2J'"},
        {"an element's name", "<cutscene><frame><bell\x07/></frame></cutscene>", "Nieoczekiwana sekcja 'bell\\x07'"},
        {"a number", "<cutscene><frame time='1\x07'/></cutscene>", "attribute time=\"1\\x07\" is not a number"},
        {"bytes that are not UTF-8", "<cutscene><frame time='\xff\xfe'/></cutscene>",
         "attribute time=\"\\xff\\xfe\" is not a number"},
        {"an image", "<cutscene><frame><image Path='IMAGE_\x1b[31m'/></frame></cutscene>",
         "Nie mo\u00bfna wczyta\u00e6 obrazka 'IMAGE_\\x1b[31m'"},
        {"a font", "<cutscene><frame><text font='FONT_\x07'/></frame></cutscene>",
         "Font resource not found: FONT_\\x07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutsceneScript script;
        EXPECT_FALSE(ReadText(script, c.script));
        EXPECT_EQ(script.GetScriptError(), c.error);
    }
    CutsceneScript script;
    // The path is echoed through the same quoting, although here the failure is a missing file and
    // no XML is parsed.
    EXPECT_FALSE(script.ReadScriptFile("properties/\x1b[2J.xml"));
    EXPECT_EQ(script.GetScriptError(), "Nie mozna otworzyc pliku 'properties/\\x1b[2J.xml'");
}

TEST_F(CutsceneScriptTest, AScriptFileIsReadThroughTheFilesOrNamedWhenMissing)
{
    // The file is stored under a path with backslashes and asked for in the same form.
    files.Add("properties\\Cutscenes\\Short.xml", "<cutscene><frame time='1.5'/></cutscene>");
    CutsceneScript script;
    EXPECT_TRUE(script.ReadScriptFile("properties\\Cutscenes\\Short.xml"));
    EXPECT_EQ(FrameTimes(script), (std::vector<float>{1.5f}));

    EXPECT_FALSE(script.ReadScriptFile("properties/Cutscenes/Missing.xml"));
    EXPECT_EQ(script.GetScriptError(), "Nie mozna otworzyc pliku 'properties/Cutscenes/Missing.xml'");
    // The same object still held the 1.5 second frame, and it must be gone even though the second
    // file could not be opened.
    EXPECT_TRUE(script.GetFrames().empty()) << "a new read starts empty";
}

} // namespace
} // namespace BrioTest
