/*
 * Supplies matching pairs of definition and archive text, so that reading and writing can be
 * checked against each other. FullDefinition and the version 5 text describe the same values and
 * have to be changed together. The hand-made texts are fixed samples of older layouts, while
 * OldLayoutArchive turns a given definition into such a layout, adding or leaving out fields by
 * version number. The functions are inline and the texts constexpr, so several test files can
 * include this header without clashing definitions.
 */
#pragma once

// Particle definition archives for the tests: a definition with a value in every field, the
// archive our writer makes of it, hand-made archives of versions 1 and 3, and a writer of the
// older versions' layouts.

#include "framework/particles/ParticleSystemInfo.h"

#include <cstdio>
#include <string>

namespace BrioTest {

// Every field set, none to its default.
inline Brio::TNoxParticleSystemInfo FullDefinition()
{
    // The float values here are sums of powers of two, such as 0.375 and 0.0625, so they are held
    // exactly. They can be compared for equality after a round trip, and their decimal text in the
    // version 5 archive has no rounding in it.
    Brio::TNoxParticleSystemInfo info;
    info.mTextureName = "spark.png";
    info.nEmission = 30.0f;
    info.fLifetime = 2.0f;
    // The two ends of each range differ, here and in the speed, gravity and acceleration pairs
    // below, so a reader or writer that swaps a minimum with its maximum is caught.
    info.fParticleLifeMin = 1.0f;
    info.fParticleLifeMax = 1.5f;
    info.fDirection = 0.25f;
    info.fSpread = 0.5f;
    info.bRelative = true;
    info.fSpeedMin = 1.0f;
    info.fSpeedMax = 2.0f;
    info.fGravityMin = 0.125f;
    info.fGravityMax = 0.25f;
    info.fRadialAccelMin = -1.0f;
    info.fRadialAccelMax = 1.0f;
    info.fTangentialAccelMin = -0.5f;
    info.fTangentialAccelMax = 0.5f;
    info.fSizeStart = 1.0f;
    info.fSizeEnd = 0.5f;
    info.fSizeVar = 0.25f;
    info.fSpinStart = 0.75f;
    info.fSpinEnd = 3.0f;
    info.fSpinVar = 0.125f;
    info.m_colors[0] = {1.0f, 0.0f, 0.0f, 1.0f};
    info.m_colors[1] = {1.0f, 1.0f, 0.0f, 1.0f};
    info.m_colors[2] = {0.0f, 0.0f, 1.0f, 0.5f};
    // The fourth colour is set although m_colorsActive is 3. The archive holds all four whatever
    // the number in use, so this one has to come through as well.
    info.m_colors[3] = {0.0f, 0.25f, 0.0f, 0.0f};
    info.m_colTimePeriods[0] = 0.25f;
    info.m_colTimePeriods[1] = 0.75f;
    info.m_colorsActive = 3;
    info.fColorVar = 0.0625f;
    info.fAlphaVar = 0.375f;
    // The doubled backslashes are single ones in the string. The archive text is a raw literal and
    // shows them single, with the full path kept as it is given here.
    info.m_soundStartPath = "C:\\work\\data\\Game\\sounds\\start.ogg";
    info.m_soundEndPath = "sounds\\end.ogg";
    info.m_loopedSound = true;
    info.m_delaySoundStart = 0.5f;
    info.mbAdditiveBlend = true;
    info.vecLocation = Brio::noxVector(10.0f, -20.0f);
    // Two points in the first list and one in the second show where the point class is described
    // in the archive: at the first item of the first list only. The items for 3, 4 and -5, 6 are
    // bare.
    info.mPolygonClipPoints = {Brio::Point(1, 2), Brio::Point(3, 4)};
    info.mWayPoints = {Brio::Point(-5, 6)};
    info.mPlayMode = 2;
    info.mPlayTime = 1.5f;
    info.m_emiterShape = 1;
    info.m_shapeSizeA = 8.0f;
    info.m_shapeSizeB = 4.0f;
    return info;
}

// WriteParticleSystemInfo (FullDefinition ()), kept as text.
constexpr const char* kVersion5Archive = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<thePSinfo class_id="0" tracking_level="0" version="5">
	<mTextureName>spark.png</mTextureName>
	<nEmission>3.000000000e+01</nEmission>
	<fLifetime>2.000000000e+00</fLifetime>
	<fParticleLifeMin>1.000000000e+00</fParticleLifeMin>
	<fParticleLifeMax>1.500000000e+00</fParticleLifeMax>
	<fDirection>2.500000000e-01</fDirection>
	<fSpread>5.000000000e-01</fSpread>
	<bRelative>1</bRelative>
	<fSpeedMin>1.000000000e+00</fSpeedMin>
	<fSpeedMax>2.000000000e+00</fSpeedMax>
	<fGravityMin>1.250000000e-01</fGravityMin>
	<fGravityMax>2.500000000e-01</fGravityMax>
	<fRadialAccelMin>-1.000000000e+00</fRadialAccelMin>
	<fRadialAccelMax>1.000000000e+00</fRadialAccelMax>
	<fTangentialAccelMin>-5.000000000e-01</fTangentialAccelMin>
	<fTangentialAccelMax>5.000000000e-01</fTangentialAccelMax>
	<fSizeStart>1.000000000e+00</fSizeStart>
	<fSizeEnd>5.000000000e-01</fSizeEnd>
	<fSizeVar>2.500000000e-01</fSizeVar>
	<fSpinStart>7.500000000e-01</fSpinStart>
	<fSpinEnd>3.000000000e+00</fSpinEnd>
	<fSpinVar>1.250000000e-01</fSpinVar>
	<m_colors>
		<count>4</count>
		<item class_id="1" tracking_level="0" version="0">
			<r>1.000000000e+00</r>
			<g>0.000000000e+00</g>
			<b>0.000000000e+00</b>
			<a>1.000000000e+00</a>
		</item>
		<item>
			<r>1.000000000e+00</r>
			<g>1.000000000e+00</g>
			<b>0.000000000e+00</b>
			<a>1.000000000e+00</a>
		</item>
		<item>
			<r>0.000000000e+00</r>
			<g>0.000000000e+00</g>
			<b>1.000000000e+00</b>
			<a>5.000000000e-01</a>
		</item>
		<item>
			<r>0.000000000e+00</r>
			<g>2.500000000e-01</g>
			<b>0.000000000e+00</b>
			<a>0.000000000e+00</a>
		</item>
	</m_colors>
	<m_colTimePeriods>
		<count>2</count>
		<item>2.500000000e-01</item>
		<item>7.500000000e-01</item>
	</m_colTimePeriods>
	<m_colorsActive>3</m_colorsActive>
	<fColorVar>6.250000000e-02</fColorVar>
	<fAlphaVar>3.750000000e-01</fAlphaVar>
	<mbAdditiveBlend>1</mbAdditiveBlend>
	<vecLocation class_id="2" tracking_level="0" version="0">
		<x>1.000000000e+01</x>
		<y>-2.000000000e+01</y>
	</vecLocation>
	<mPolygonClipPoints class_id="3" tracking_level="0" version="0">
		<count>2</count>
		<item_version>0</item_version>
		<item class_id="4" tracking_level="0" version="0">
			<mX>1</mX>
			<mY>2</mY>
		</item>
		<item>
			<mX>3</mX>
			<mY>4</mY>
		</item>
	</mPolygonClipPoints>
	<mWayPoints>
		<count>1</count>
		<item_version>0</item_version>
		<item>
			<mX>-5</mX>
			<mY>6</mY>
		</item>
	</mWayPoints>
	<mPlayMode>2</mPlayMode>
	<mPlayTime>1.500000000e+00</mPlayTime>
	<m_emiterShape>1</m_emiterShape>
	<m_shapeSizeA>8.000000000e+00</m_shapeSizeA>
	<m_shapeSizeB>4.000000000e+00</m_shapeSizeB>
	<m_soundStartPath>C:\work\data\Game\sounds\start.ogg</m_soundStartPath>
	<m_soundEndPath>sounds\end.ogg</m_soundEndPath>
	<m_loopedSound>1</m_loopedSound>
	<m_delaySoundStart>5.000000000e-01</m_delaySoundStart>
</thePSinfo>
</boost_serialization>

)";

// A version 1 definition by hand: an int emission, two colours, an emitter shape, no sounds.
constexpr const char* kVersion1Archive = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<thePSinfo class_id="0" tracking_level="0" version="1">
	<mTextureName>dust.png</mTextureName>
	<emission>12</emission>
	<fLifetime>-1</fLifetime>
	<fParticleLifeMin>0.5</fParticleLifeMin>
	<fParticleLifeMax>0.75</fParticleLifeMax>
	<fDirection>3.1415927</fDirection>
	<fSpread>1</fSpread>
	<bRelative>0</bRelative>
	<fSpeedMin>0.5</fSpeedMin>
	<fSpeedMax>1</fSpeedMax>
	<fGravityMin>0</fGravityMin>
	<fGravityMax>0</fGravityMax>
	<fRadialAccelMin>0</fRadialAccelMin>
	<fRadialAccelMax>0</fRadialAccelMax>
	<fTangentialAccelMin>0</fTangentialAccelMin>
	<fTangentialAccelMax>0</fTangentialAccelMax>
	<fSizeStart>2</fSizeStart>
	<fSizeEnd>4</fSizeEnd>
	<fSizeVar>0</fSizeVar>
	<fSpinStart>0</fSpinStart>
	<fSpinEnd>0</fSpinEnd>
	<fSpinVar>0</fSpinVar>
	<m_colors[0] class_id="1" tracking_level="0" version="0">
		<r>1</r>
		<g>1</g>
		<b>1</b>
		<a>1</a>
	</m_colors[0]>
	<m_colors[1]>
		<r>0.5</r>
		<g>0.5</g>
		<b>0.5</b>
		<a>0</a>
	</m_colors[1]>
	<fColorVar>0</fColorVar>
	<fAlphaVar>0.5</fAlphaVar>
	<mbAdditiveBlend>0</mbAdditiveBlend>
	<vecLocation class_id="2" tracking_level="0" version="0">
		<x>0</x>
		<y>-5</y>
	</vecLocation>
	<mPolygonClipPoints class_id="3" tracking_level="0" version="0">
		<count>0</count>
		<item_version>0</item_version>
	</mPolygonClipPoints>
	<mWayPoints>
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="4" tracking_level="0" version="0">
			<mX>7</mX>
			<mY>8</mY>
		</item>
	</mWayPoints>
	<mPlayMode>0</mPlayMode>
	<mPlayTime>0</mPlayTime>
	<m_emiterShape>2</m_emiterShape>
	<m_shapeSizeA>16</m_shapeSizeA>
	<m_shapeSizeB>6</m_shapeSizeB>
</thePSinfo>
</boost_serialization>
)";

// A version 3 definition by hand: a float emission, four single colours and periods, the
// colours in use, no sounds.
constexpr const char* kVersion3Archive = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<thePSinfo class_id="0" tracking_level="0" version="3">
	<mTextureName>glow.png</mTextureName>
	<nEmission>7.5</nEmission>
	<fLifetime>0.5</fLifetime>
	<fParticleLifeMin>1</fParticleLifeMin>
	<fParticleLifeMax>1</fParticleLifeMax>
	<fDirection>0</fDirection>
	<fSpread>0</fSpread>
	<bRelative>1</bRelative>
	<fSpeedMin>3</fSpeedMin>
	<fSpeedMax>3</fSpeedMax>
	<fGravityMin>0.5</fGravityMin>
	<fGravityMax>0.5</fGravityMax>
	<fRadialAccelMin>0</fRadialAccelMin>
	<fRadialAccelMax>0</fRadialAccelMax>
	<fTangentialAccelMin>0</fTangentialAccelMin>
	<fTangentialAccelMax>0</fTangentialAccelMax>
	<fSizeStart>1</fSizeStart>
	<fSizeEnd>1</fSizeEnd>
	<fSizeVar>0</fSizeVar>
	<fSpinStart>0</fSpinStart>
	<fSpinEnd>0</fSpinEnd>
	<fSpinVar>0</fSpinVar>
	<m_colors[0] class_id="1" tracking_level="0" version="0">
		<r>1</r>
		<g>0</g>
		<b>0</b>
		<a>1</a>
	</m_colors[0]>
	<m_colors[1]>
		<r>0</r>
		<g>1</g>
		<b>0</b>
		<a>1</a>
	</m_colors[1]>
	<m_colors[2]>
		<r>0</r>
		<g>0</g>
		<b>1</b>
		<a>1</a>
	</m_colors[2]>
	<m_colors[3]>
		<r>0</r>
		<g>0</g>
		<b>0</b>
		<a>0</a>
	</m_colors[3]>
	<m_colTimePeriods[0]>0.25</m_colTimePeriods[0]>
	<m_colTimePeriods[1]>0.5</m_colTimePeriods[1]>
	<m_colorsActive>4</m_colorsActive>
	<fColorVar>0</fColorVar>
	<fAlphaVar>0</fAlphaVar>
	<mbAdditiveBlend>1</mbAdditiveBlend>
	<vecLocation class_id="2" tracking_level="0" version="0">
		<x>1</x>
		<y>2</y>
	</vecLocation>
	<mPolygonClipPoints class_id="3" tracking_level="0" version="0">
		<count>0</count>
		<item_version>0</item_version>
	</mPolygonClipPoints>
	<mWayPoints>
		<count>0</count>
		<item_version>0</item_version>
	</mWayPoints>
	<mPlayMode>1</mPlayMode>
	<mPlayTime>2</mPlayTime>
	<m_emiterShape>0</m_emiterShape>
	<m_shapeSizeA>0</m_shapeSizeA>
	<m_shapeSizeB>0</m_shapeSizeB>
</thePSinfo>
</boost_serialization>
)";

// The archive text of a definition in one of the older layouts (versions 0 to 4), in the form
// Boost wrote them: single colours and periods named with brackets.
inline std::string OldLayoutArchive(const Brio::TNoxParticleSystemInfo& info, int version)
{
    // The helpers below append to this one string through their captures, so the order of the
    // calls is the order of the elements in the archive. That order has to stay as it is, since
    // Boost's XML archives are read in sequence and not looked up by name.
    std::string out;
    // Nine significant digits are enough to bring a float back to the same value. Short numbers
    // stay short: 30 becomes "30" and 0.0625 becomes "0.0625", unlike the exponent form of the
    // version 5 text, so readers must accept both.
    const auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", v);
        return std::string(text);
    };
    // The value goes in as it is, without XML escaping, so a texture name or sound path passed
    // here must not contain characters such as < or &.
    const auto field = [&](const std::string& name, const std::string& value) {
        out += "<" + name + ">" + value + "</" + name + ">\n";
    };
    // Boost describes a class, with its id, tracking level and version, only where its first
    // object appears. The first colour therefore carries the attributes and the later ones have a
    // bare tag. The caller says which is first.
    const auto color = [&](const std::string& name, const Brio::noxColor& c, bool first) {
        out += "<" + name + (first ? " class_id=\"1\" tracking_level=\"0\" version=\"0\"" : "") + ">";
        field("r", number(c.r));
        field("g", number(c.g));
        field("b", number(c.b));
        field("a", number(c.a));
        out += "</" + name + ">\n";
    };
    // Remembers across both lists whether the point class has been described. It cannot be tied to
    // the first list, which may be empty: the attributes then go to the first way point, as in the
    // version 1 text. With both lists empty they are not written at all, as in version 3.
    bool pointClassWritten = false;
    // The flag concerns the class of the list, id 3, and not that of the points in it, id 4. The
    // count and item version are written for an empty list too, where the loop adds nothing.
    const auto points = [&](const std::string& name, const std::vector<Brio::Point>& list, bool first) {
        out += "<" + name + (first ? " class_id=\"3\" tracking_level=\"0\" version=\"0\"" : "") + ">";
        field("count", std::to_string(list.size()));
        field("item_version", "0");
        for (const Brio::Point& p : list) {
            // The explicit std::string is needed because the two operands would otherwise be plain
            // character pointers, which cannot be added.
            out += std::string("<item") + (pointClassWritten ? "" : " class_id=\"4\" tracking_level=\"0\" version=\"0\"") + ">";
            pointClassWritten = true;
            field("mX", std::to_string(p.mX));
            field("mY", std::to_string(p.mY));
            out += "</item>\n";
        }
        out += "</" + name + ">\n";
    };

    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n";
    // The version here belongs to the archive format and is the same for each layout. The layout's
    // own version is on the next element.
    out += "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n";
    // A reader chooses the layout by this number, so it has to agree with the version tests below.
    // Class ids count up in the order in which classes first appear: 0 for the definition, 1 for a
    // colour, 2 for the location, 3 for a point list and 4 for a point. The fixed ids in the
    // helpers depend on that order.
    out += "<thePSinfo class_id=\"0\" tracking_level=\"0\" version=\"" + std::to_string(version) + "\">\n";
    field("mTextureName", info.mTextureName);
    // Before version 3 the emission was a whole number under another name. The cast drops the
    // fraction, so 7.5 is written as 7 and a test that expects the value back must allow for that;
    // the 30 of FullDefinition survives.
    if (version >= 3)
        field("nEmission", number(info.nEmission));
    else
        field("emission", std::to_string(static_cast<int>(info.nEmission)));
    field("fLifetime", number(info.fLifetime));
    field("fParticleLifeMin", number(info.fParticleLifeMin));
    field("fParticleLifeMax", number(info.fParticleLifeMax));
    field("fDirection", number(info.fDirection));
    field("fSpread", number(info.fSpread));
    field("bRelative", info.bRelative ? "1" : "0");
    field("fSpeedMin", number(info.fSpeedMin));
    field("fSpeedMax", number(info.fSpeedMax));
    field("fGravityMin", number(info.fGravityMin));
    field("fGravityMax", number(info.fGravityMax));
    field("fRadialAccelMin", number(info.fRadialAccelMin));
    field("fRadialAccelMax", number(info.fRadialAccelMax));
    field("fTangentialAccelMin", number(info.fTangentialAccelMin));
    field("fTangentialAccelMax", number(info.fTangentialAccelMax));
    field("fSizeStart", number(info.fSizeStart));
    field("fSizeEnd", number(info.fSizeEnd));
    field("fSizeVar", number(info.fSizeVar));
    field("fSpinStart", number(info.fSpinStart));
    field("fSpinEnd", number(info.fSpinEnd));
    field("fSpinVar", number(info.fSpinVar));
    // Versions 0 and 1 have room for two colours, so the third and fourth of the definition are
    // lost there. Version 5 keeps its colours in a counted list instead, which is why this
    // function cannot serve for it.
    const int colors = version >= 2 ? 4 : 2;
    for (int i = 0; i < colors; ++i)
        color("m_colors[" + std::to_string(i) + "]", info.m_colors[i], i == 0);
    // The periods and the number of colours in use came in with the four colours. For older
    // versions nothing in the text tells that they were set.
    if (version >= 2) {
        field("m_colTimePeriods[0]", number(info.m_colTimePeriods[0]));
        field("m_colTimePeriods[1]", number(info.m_colTimePeriods[1]));
        field("m_colorsActive", std::to_string(info.m_colorsActive));
    }
    field("fColorVar", number(info.fColorVar));
    field("fAlphaVar", number(info.fAlphaVar));
    field("mbAdditiveBlend", info.mbAdditiveBlend ? "1" : "0");
    // Written out by hand because the location is the only object of its class and so always
    // carries the class attributes.
    out += "<vecLocation class_id=\"2\" tracking_level=\"0\" version=\"0\">";
    field("x", number(info.vecLocation.x));
    field("y", number(info.vecLocation.y));
    out += "</vecLocation>\n";
    // Both lists have the same type, so only the one written first describes it. Swapping these
    // calls would put the description after its first use.
    points("mPolygonClipPoints", info.mPolygonClipPoints, true);
    points("mWayPoints", info.mWayPoints, false);
    field("mPlayMode", std::to_string(info.mPlayMode));
    field("mPlayTime", number(info.mPlayTime));
    // A version 0 archive goes from the play time straight to the closing tag: it has neither the
    // shape fields nor the sounds.
    if (version >= 1) {
        field("m_emiterShape", std::to_string(info.m_emiterShape));
        field("m_shapeSizeA", number(info.m_shapeSizeA));
        field("m_shapeSizeB", number(info.m_shapeSizeB));
    }
    // Of the layouts made here only version 4 has the sounds. They come last, after the shape,
    // which is also their place in the version 5 text, although FullDefinition sets them earlier.
    if (version >= 4) {
        field("m_soundStartPath", info.m_soundStartPath);
        field("m_soundEndPath", info.m_soundEndPath);
        field("m_loopedSound", info.m_loopedSound ? "1" : "0");
        field("m_delaySoundStart", number(info.m_delaySoundStart));
    }
    out += "</thePSinfo>\n</boost_serialization>\n";
    return out;
}

} // namespace BrioTest
