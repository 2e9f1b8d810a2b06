#pragma once
// The definition of a particle effect: what one emitter emits and how its particles move,
// change colour and grow. Definitions are Boost XML archives (8-bit text) holding one item,
// "thePSinfo", in class versions 0 to 5; version 5 is written.

#include "framework/graphics/BrioMath.h"
#include "framework/graphics/Geometry.h"

#include <boost/serialization/split_member.hpp>
#include <boost/serialization/version.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace Brio {

// A colour of the definition, each channel 0..1.
struct noxColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar & boost::serialization::make_nvp("r", r);
        ar & boost::serialization::make_nvp("g", g);
        ar & boost::serialization::make_nvp("b", b);
        ar & boost::serialization::make_nvp("a", a);
    }
};

class TNoxParticleSystemInfo {
public:
    static constexpr unsigned int kVersion = 5;
    static constexpr int kMaxColors = 4;

    std::string mTextureName;        // relative to the definition's folder
    float nEmission = 0.0f;          // particles per second
    float fLifetime = 0.0f;          // seconds the emitter runs; -1 = endless
    float fParticleLifeMin = 0.0f;
    float fParticleLifeMax = 0.0f;
    float fDirection = 0.0f;         // radians; 0 points up
    float fSpread = 0.0f;            // full width of the emission cone
    bool bRelative = false;          // direction measured from the emitter's last movement
    float fSpeedMin = 0.0f;          // pixels per step
    float fSpeedMax = 0.0f;
    float fGravityMin = 0.0f;
    float fGravityMax = 0.0f;
    float fRadialAccelMin = 0.0f;
    float fRadialAccelMax = 0.0f;
    float fTangentialAccelMin = 0.0f;
    float fTangentialAccelMax = 0.0f;
    float fSizeStart = 0.0f;
    float fSizeEnd = 0.0f;
    float fSizeVar = 0.0f;           // random share 0..1
    float fSpinStart = 0.0f;         // radians per second
    float fSpinEnd = 0.0f;
    float fSpinVar = 0.0f;
    noxColor m_colors[kMaxColors];
    float m_colTimePeriods[2] = {0.33333334f, 0.5f};  // shares of the time left at each key
    int m_colorsActive = 2;          // 2..4
    float fColorVar = 0.0f;
    float fAlphaVar = 0.0f;
    std::string m_soundStartPath;
    std::string m_soundEndPath;
    bool m_loopedSound = false;
    float m_delaySoundStart = 0.0f;
    bool mbAdditiveBlend = false;
    noxVector vecLocation;           // the emitter's local origin
    std::vector<Point> mPolygonClipPoints;  // kept, unused
    std::vector<Point> mWayPoints;          // kept, unused
    int mPlayMode = 0;               // kept, unused
    float mPlayTime = 0.0f;          // kept, unused
    int m_emiterShape = 0;           // 0 point, 1 ellipse, 2 rectangle
    float m_shapeSizeA = 0.0f;       // half-extents of the shape
    float m_shapeSizeB = 0.0f;

    template <class Archive>
    void save(Archive& ar, const unsigned int version) const;
    template <class Archive>
    void load(Archive& ar, const unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// Reads a definition file's bytes into info. The text is checked before Boost's reader sees
// it (known element and attribute names, nesting, counts bounded by the size); false, with
// info unchanged and the reason in error, for a text that fails the check or the read.
bool ReadParticleSystemInfo(const char* data, std::size_t size, TNoxParticleSystemInfo& info,
                            std::string* error = nullptr);

// The archive text of a definition in the current version.
std::string WriteParticleSystemInfo(const TNoxParticleSystemInfo& info);

} // namespace Brio

BOOST_CLASS_VERSION(Brio::TNoxParticleSystemInfo, Brio::TNoxParticleSystemInfo::kVersion)
