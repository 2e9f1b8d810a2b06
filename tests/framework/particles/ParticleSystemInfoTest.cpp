/*
 * Checks the particle definition archive in both directions. FullDefinition is the shared
 * reference: its written text must equal the fixed version 5 archive, and that archive and the
 * older layouts generated from the same definition are read back and compared through
 * ExpectSameInfo with what AsReadInVersion predicts. Hand-written archives of versions 1 and 3
 * check the reader against literal values, independently of the generator. A table of damaged
 * archives then checks that a failed read gives an error text and does not touch the caller's
 * definition.
 */
#include "framework/particles/ParticleSystemInfo.h"

#include "DefinitionFixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace Brio;
using BrioTest::FullDefinition;

namespace {

// Hands the text over as pointer and length, so the reader has to respect the length and cannot
// count on a terminator. Tests that want the reason for a failure pass `error`.
bool Read(const std::string& text, TNoxParticleSystemInfo& info, std::string* error = nullptr)
{
    return ReadParticleSystemInfo(text.data(), text.size(), info, error);
}

void ExpectColor(const noxColor& actual, const noxColor& expected)
{
    EXPECT_EQ(actual.r, expected.r);
    EXPECT_EQ(actual.g, expected.g);
    EXPECT_EQ(actual.b, expected.b);
    EXPECT_EQ(actual.a, expected.a);
}

// The size check has to be an ASSERT: it leaves this helper on a mismatch, so the loop cannot
// index past the end of the shorter list. The calling test still goes on with its next check.
void ExpectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].mX, expected[i].mX);
        EXPECT_EQ(actual[i].mY, expected[i].mY);
    }
}

// `a` is the definition read and `e` the expected one. Floats are compared exactly, which works
// because the archive text carries ten significant digits (5.000000000e-01) and nine are enough to
// restore a float. The comparison is written out by hand, so a field added to the definition goes
// unchecked until it gets a line here.
void ExpectSameInfo(const TNoxParticleSystemInfo& a, const TNoxParticleSystemInfo& e)
{
    EXPECT_EQ(a.mTextureName, e.mTextureName);
    EXPECT_EQ(a.nEmission, e.nEmission);
    EXPECT_EQ(a.fLifetime, e.fLifetime);
    EXPECT_EQ(a.fParticleLifeMin, e.fParticleLifeMin);
    EXPECT_EQ(a.fParticleLifeMax, e.fParticleLifeMax);
    EXPECT_EQ(a.fDirection, e.fDirection);
    EXPECT_EQ(a.fSpread, e.fSpread);
    EXPECT_EQ(a.bRelative, e.bRelative);
    EXPECT_EQ(a.fSpeedMin, e.fSpeedMin);
    EXPECT_EQ(a.fSpeedMax, e.fSpeedMax);
    EXPECT_EQ(a.fGravityMin, e.fGravityMin);
    EXPECT_EQ(a.fGravityMax, e.fGravityMax);
    EXPECT_EQ(a.fRadialAccelMin, e.fRadialAccelMin);
    EXPECT_EQ(a.fRadialAccelMax, e.fRadialAccelMax);
    EXPECT_EQ(a.fTangentialAccelMin, e.fTangentialAccelMin);
    EXPECT_EQ(a.fTangentialAccelMax, e.fTangentialAccelMax);
    EXPECT_EQ(a.fSizeStart, e.fSizeStart);
    EXPECT_EQ(a.fSizeEnd, e.fSizeEnd);
    EXPECT_EQ(a.fSizeVar, e.fSizeVar);
    EXPECT_EQ(a.fSpinStart, e.fSpinStart);
    EXPECT_EQ(a.fSpinEnd, e.fSpinEnd);
    EXPECT_EQ(a.fSpinVar, e.fSpinVar);
    // Compares every colour slot, also those at or beyond m_colorsActive, so a reader that fills
    // or disturbs unused slots is noticed.
    for (int i = 0; i < TNoxParticleSystemInfo::kMaxColors; ++i)
        ExpectColor(a.m_colors[i], e.m_colors[i]);
    EXPECT_EQ(a.m_colTimePeriods[0], e.m_colTimePeriods[0]);
    EXPECT_EQ(a.m_colTimePeriods[1], e.m_colTimePeriods[1]);
    EXPECT_EQ(a.m_colorsActive, e.m_colorsActive);
    EXPECT_EQ(a.fColorVar, e.fColorVar);
    EXPECT_EQ(a.fAlphaVar, e.fAlphaVar);
    EXPECT_EQ(a.m_soundStartPath, e.m_soundStartPath);
    EXPECT_EQ(a.m_soundEndPath, e.m_soundEndPath);
    EXPECT_EQ(a.m_loopedSound, e.m_loopedSound);
    EXPECT_EQ(a.m_delaySoundStart, e.m_delaySoundStart);
    EXPECT_EQ(a.mbAdditiveBlend, e.mbAdditiveBlend);
    EXPECT_EQ(a.vecLocation.x, e.vecLocation.x);
    EXPECT_EQ(a.vecLocation.y, e.vecLocation.y);
    ExpectPoints(a.mPolygonClipPoints, e.mPolygonClipPoints);
    ExpectPoints(a.mWayPoints, e.mWayPoints);
    EXPECT_EQ(a.mPlayMode, e.mPlayMode);
    EXPECT_EQ(a.mPlayTime, e.mPlayTime);
    EXPECT_EQ(a.m_emiterShape, e.m_emiterShape);
    EXPECT_EQ(a.m_shapeSizeA, e.m_shapeSizeA);
    EXPECT_EQ(a.m_shapeSizeB, e.m_shapeSizeB);
}

// The full definition as a reader of the given version sees it: what the layout lacks
// keeps the value of a fresh definition, or the value the reader sets for it.
TNoxParticleSystemInfo AsReadInVersion(int version)
{
    // The conditions below add up as the version falls: version 4 changes only the emission,
    // version 3 also loses the sounds, version 1 also the extra colours and their periods, and
    // version 0 the emitter shape as well.
    const TNoxParticleSystemInfo fresh;
    TNoxParticleSystemInfo e = FullDefinition();
    if (version < 5)
        e.nEmission = 30.0f;  // the older int emission holds the same value
    // Older layouts hold two colours. Slots 2 and 3 stay as in a fresh definition, while the
    // periods and the count are values the reader itself must set; 0.33333334f is the same float
    // as the 1.0f / 3.0f expected in HandMadeOlderVersions.
    if (version < 2) {
        e.m_colors[2] = fresh.m_colors[2];
        e.m_colors[3] = fresh.m_colors[3];
        e.m_colTimePeriods[0] = 0.33333334f;
        e.m_colTimePeriods[1] = 0.5f;
        e.m_colorsActive = 2;
    }
    if (version < 1) {
        e.m_emiterShape = fresh.m_emiterShape;
        e.m_shapeSizeA = fresh.m_shapeSizeA;
        e.m_shapeSizeB = fresh.m_shapeSizeB;
    }
    // Sounds belong to the layout from version 4 on, so the reference's paths, looping and delay
    // must not show up in anything older.
    if (version < 4) {
        e.m_soundStartPath.clear();
        e.m_soundEndPath.clear();
        e.m_loopedSound = false;
        e.m_delaySoundStart = 0.0f;
    }
    return e;
}

} // namespace

TEST(ParticleDefinitionTest, WriterKeepsTheVersion5Layout)
{
    // Compares the whole text, so element order, number format, class attributes and white space
    // are all fixed. Any change in the writer's output fails here, even one the reader would
    // accept.
    EXPECT_EQ(WriteParticleSystemInfo(FullDefinition()), BrioTest::kVersion5Archive);
}

TEST(ParticleDefinitionTest, ReadsEveryVersion)
{
    for (int version = 0; version <= 5; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string text = version == 5 ? std::string(BrioTest::kVersion5Archive)
                                              : BrioTest::OldLayoutArchive(FullDefinition(), version);
        // A new definition for each version, since a value left from the previous pass could hide
        // a field the reader failed to set.
        TNoxParticleSystemInfo info;
        std::string error;
        ASSERT_TRUE(Read(text, info, &error)) << error;
        ExpectSameInfo(info, AsReadInVersion(version));
    }
}

TEST(ParticleDefinitionTest, HandMadeOlderVersions)
{
    TNoxParticleSystemInfo v1;
    std::string error;
    ASSERT_TRUE(Read(BrioTest::kVersion1Archive, v1, &error)) << error;
    EXPECT_EQ(v1.mTextureName, "dust.png");
    EXPECT_EQ(v1.nEmission, 12.0f);
    EXPECT_EQ(v1.fLifetime, -1.0f);
    // A version 1 archive has no periods, so these come from the reader. The emitter shape further
    // down is already stored in this version and must be read from the text.
    EXPECT_EQ(v1.m_colTimePeriods[0], 1.0f / 3.0f);
    EXPECT_EQ(v1.m_colTimePeriods[1], 0.5f);
    EXPECT_EQ(v1.m_colorsActive, 2);
    ExpectColor(v1.m_colors[1], {0.5f, 0.5f, 0.5f, 0.0f});
    ExpectColor(v1.m_colors[2], {});
    EXPECT_EQ(v1.vecLocation.y, -5.0f);
    ExpectPoints(v1.mWayPoints, {Point(7, 8)});
    EXPECT_EQ(v1.m_emiterShape, 2);
    EXPECT_EQ(v1.m_shapeSizeA, 16.0f);
    EXPECT_EQ(v1.m_soundStartPath, "");

    TNoxParticleSystemInfo v3;
    ASSERT_TRUE(Read(BrioTest::kVersion3Archive, v3, &error)) << error;
    // The fraction must survive: reading a version 3 emission as an integer would give 7.
    EXPECT_EQ(v3.nEmission, 7.5f);
    EXPECT_TRUE(v3.bRelative);
    ExpectColor(v3.m_colors[2], {0.0f, 0.0f, 1.0f, 1.0f});
    // Unlike in version 1, the periods and the colour count are now read from the file; 0.25 and 4
    // differ from the 1/3 and 2 the reader sets for older layouts.
    EXPECT_EQ(v3.m_colTimePeriods[0], 0.25f);
    EXPECT_EQ(v3.m_colTimePeriods[1], 0.5f);
    EXPECT_EQ(v3.m_colorsActive, 4);
    EXPECT_TRUE(v3.mbAdditiveBlend);
    EXPECT_EQ(v3.m_soundStartPath, "");
    EXPECT_EQ(v3.m_soundEndPath, "");
    EXPECT_FALSE(v3.m_loopedSound);
    EXPECT_EQ(v3.m_delaySoundStart, 0.0f);
}

// Each case changes the version 5 archive; the read fails and leaves the definition alone.
TEST(ParticleDefinitionTest, RefusesMalformedArchives)
{
    const std::string good = BrioTest::kVersion5Archive;
    // Changes the first occurrence only, in a new copy of the good archive, so each case has a
    // single defect. A fragment that is not found is reported by name, and the text is returned
    // unchanged because replace() at npos would throw.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Cutting here leaves a complete definition and drops just the closing tag of the archive
    // element.
    const std::size_t rootEnd = good.find("</boost_serialization>");
    struct Case {
        const char* what;
        std::string text;
    };
    // Several cases sit right at a limit: version 6 is one past the newest layout, and colour
    // counts 1 and 5 lie just outside the accepted 2 to 4. The count of 400000000 has to be
    // refused, as the text cannot hold that many items.
    const Case cases[] = {
        {"empty", ""},
        {"not XML", "particles"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"archive element not closed", good.substr(0, rootEnd)},
        {"text after the archive", good + "x"},
        {"second definition", replaced("</boost_serialization>", "<thePSinfo></thePSinfo></boost_serialization>")},
        {"unknown element", replaced("<fSpread>", "<fSpreadX>")},
        {"mismatched end tag", replaced("</fSpread>", "</fSpeedMin>")},
        {"missing field", replaced("<fSpread>5.000000000e-01</fSpread>", "")},
        {"field not a number", replaced("<fSpread>5.000000000e-01", "<fSpread>wide")},
        {"count beyond the file", replaced("<count>1</count>", "<count>400000000</count>")},
        {"array count beyond the array", replaced("<count>4</count>", "<count>5</count>")},
        {"newer version", replaced("version=\"5\"", "version=\"6\"")},
        {"tracked value", replaced("tracking_level=\"0\" version=\"5\"", "tracking_level=\"1\" version=\"5\"")},
        {"object id", replaced("version=\"5\">", "version=\"5\" object_id=\"_0\">")},
        {"unknown class id", replaced("class_id=\"1\"", "class_id=\"77\"")},
        {"empty-element tag", replaced("<mTextureName>spark.png</mTextureName>", "<mTextureName/>")},
        {"nested too deeply", replaced("<r>1.000000000e+00</r>", "<r><r><r>1</r></r></r>")},
        {"comment", replaced("<fSpread>", "<!-- spread --><fSpread>")},
        {"colours in use beyond four", replaced("<m_colorsActive>3<", "<m_colorsActive>5<")},
        {"colours in use below two", replaced("<m_colorsActive>3<", "<m_colorsActive>1<")},
        {"wrong signature", replaced("serialization::archive", "serialization::other")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNoxParticleSystemInfo info;
        // A marker that shows whether a failed read wrote to the caller. In the case of the
        // unclosed archive element the defect comes after a complete definition, so the marker
        // survives only if the result is handed over once the whole text is accepted.
        info.mTextureName = "untouched";
        std::string error;
        EXPECT_FALSE(Read(c.text, info, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(info.mTextureName, "untouched");
    }
}
