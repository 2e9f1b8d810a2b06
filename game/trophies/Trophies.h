#pragma once
// The thirteen trophy classes. Each listens to some statistics events; a record's class name
// (sLevelInfo::sName) picks the games a trophy watches, compared whole and case-sensitively.
// Each is archived under its class name, its kind's part first, then its own members.

#include "game/trophies/TrophyBase.h"

#include <boost/serialization/export.hpp>

#include <cstdint>
#include <string>
#include <utility>

namespace Brio {

// Observables revealed; a game finished with one unrevealed starts the count again.
class ArchTrophy : public ProgressTrophy {
public:
    ArchTrophy() = default;
    ArchTrophy(int points, std::string name, int required) : ProgressTrophy(points, std::move(name), required) {}

    void OnObservableFound(sLevelInfo& info) override;
    void OnGameFinished(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("ProgressTrophy", boost::serialization::base_object<ProgressTrophy>(*this));
    }
};

// Items used correctly in a row; a wrong use starts the count again.
class MayaTrophy : public ProgressTrophy {
public:
    MayaTrophy() = default;
    MayaTrophy(int points, std::string name, int required) : ProgressTrophy(points, std::move(name), required) {}

    void OnCorrectItemAction(sLevelInfo& info) override;
    void OnIncorrectItemAction(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("ProgressTrophy", boost::serialization::base_object<ProgressTrophy>(*this));
    }
};

// Traces revealed; a game finished with one unrevealed fails it.
class TracesTrophy : public ProgressTrophy {
public:
    TracesTrophy() = default;
    TracesTrophy(int points, std::string name, int required) : ProgressTrophy(points, std::move(name), required) {}

    void OnTraceFound(sLevelInfo& info) override;
    void OnGameFinished(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("ProgressTrophy", boost::serialization::base_object<ProgressTrophy>(*this));
    }
};

// Sliding-block games solved; a restart or a game left unsolved fails it.
class SlidersTrophy : public ProgressTrophy {
public:
    static constexpr const char* kMinigame = "SlidersMinigame";

    SlidersTrophy() = default;
    SlidersTrophy(int points, std::string name, int required) : ProgressTrophy(points, std::move(name), required) {}

    void OnGameRestarted(sLevelInfo& info) override;
    void OnMinigameFailed(sLevelInfo& info) override;
    void OnMinigameSolved(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("ProgressTrophy", boost::serialization::base_object<ProgressTrophy>(*this));
    }
};

// Pair-matching stages solved at the first try without a wrong move. A wrong move anywhere
// clears the count and spoils the stage under way; m_occurs counts the pair-matching stages
// still to come, and the trophy fails once they cannot make up the count. Finished or failed,
// nothing changes any more.
class FishTrophy : public ProgressTrophy {
public:
    static constexpr const char* kMinigame = "TwoMatchingMinigame";

    FishTrophy() = default;
    FishTrophy(int points, std::string name, int required, int occurrences)
        : ProgressTrophy(points, std::move(name), required), m_occurs(occurrences)
    {
    }

    void OnIncorrectMove(sLevelInfo& info) override;
    void OnStageStarted(sLevelInfo& info) override;
    void OnStageSolved(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        ar& make_nvp("ProgressTrophy", boost::serialization::base_object<ProgressTrophy>(*this));
        ar& make_nvp("m_occurs", m_occurs);
        ar& make_nvp("m_stageFailed", m_stageFailed);
    }

    bool m_stageFailed = false;
    std::int32_t m_occurs = 0;
};

// Correct moves in the watched game; a wrong move, a restart or the game left unsolved fails it.
class NoMistakeTrophy : public ProgressTrophy {
public:
    NoMistakeTrophy() = default;
    NoMistakeTrophy(int points, std::string name, int required, std::string minigame)
        : ProgressTrophy(points, std::move(name), required), sMinigame(std::move(minigame))
    {
    }

    void OnGameRestarted(sLevelInfo& info) override;
    void OnIncorrectMove(sLevelInfo& info) override;
    void OnCorrectMove(sLevelInfo& info) override;
    void OnMinigameFailed(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("ProgressTrophy", boost::serialization::base_object<ProgressTrophy>(*this));
        TrophyArchive::Text(ar, "sMinigame", sMinigame);
    }

    std::string sMinigame;
};

// The watched game solved each time it is played; a restart or the game left unsolved fails it.
class AAFATrophy : public ProgressTrophy {
public:
    AAFATrophy() = default;
    AAFATrophy(int points, std::string name, int required, std::string minigame)
        : ProgressTrophy(points, std::move(name), required), sMinigame(std::move(minigame))
    {
    }

    void OnGameRestarted(sLevelInfo& info) override;
    void OnMinigameFailed(sLevelInfo& info) override;
    void OnMinigameSolved(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("ProgressTrophy", boost::serialization::base_object<ProgressTrophy>(*this));
        TrophyArchive::Text(ar, "sMinigame", sMinigame);
    }

    std::string sMinigame;
};

// Locations solved in a row within a summed time; a sum that runs over starts again.
class SpeedTrophy : public TimeSumTrophy {
public:
    SpeedTrophy() = default;
    SpeedTrophy(int points, std::string name, float requiredSeconds, int required)
        : TimeSumTrophy(points, std::move(name), requiredSeconds, required)
    {
    }

    void OnGameFinished(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("TimeSumTrophy", boost::serialization::base_object<TimeSumTrophy>(*this));
    }
};

// The watched game solved within a summed time; running over or leaving it unsolved fails it.
class AMUTTrophy : public TimeSumTrophy {
public:
    AMUTTrophy() = default;
    AMUTTrophy(int points, std::string name, float requiredSeconds, int required, std::string minigame)
        : TimeSumTrophy(points, std::move(name), requiredSeconds, required), sMinigame(std::move(minigame))
    {
    }

    void OnMinigameFailed(sLevelInfo& info) override;
    void OnMinigameSolved(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("TimeSumTrophy", boost::serialization::base_object<TimeSumTrophy>(*this));
        TrophyArchive::Text(ar, "sMinigame", sMinigame);
    }

    std::string sMinigame;
};

// The watched game solved, each time under the time limit; m_occurs counts the games still to
// come, and the trophy fails once they cannot make up the count.
class EMUTTrophy : public TimeEachTrophy {
public:
    EMUTTrophy() = default;
    EMUTTrophy(int points, std::string name, float requiredSeconds, int required, int occurrences,
               std::string minigame)
        : TimeEachTrophy(points, std::move(name), requiredSeconds, required),
          sMinigame(std::move(minigame)),
          m_occurs(occurrences)
    {
    }

    void OnMinigameFailed(sLevelInfo& info) override;
    void OnMinigameSolved(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        ar& make_nvp("TimeEachTrophy", boost::serialization::base_object<TimeEachTrophy>(*this));
        TrophyArchive::Text(ar, "sMinigame", sMinigame);
        ar& make_nvp("m_occurs", m_occurs);
    }

    std::string sMinigame;
    std::int32_t m_occurs = 0;
};

// The watched game's stages solved, each under the time limit; m_occurs counts the stages still
// to come, and the trophy fails once they cannot make up the count.
class ELUTTrophy : public TimeEachTrophy {
public:
    ELUTTrophy() = default;
    ELUTTrophy(int points, std::string name, float requiredSeconds, int required, int occurrences,
               std::string minigame)
        : TimeEachTrophy(points, std::move(name), requiredSeconds, required),
          sMinigame(std::move(minigame)),
          m_occurs(occurrences)
    {
    }

    void OnStageFailed(sLevelInfo& info) override;
    void OnStageSolved(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        using boost::serialization::make_nvp;
        ar& make_nvp("TimeEachTrophy", boost::serialization::base_object<TimeEachTrophy>(*this));
        TrophyArchive::Text(ar, "sMinigame", sMinigame);
        ar& make_nvp("m_occurs", m_occurs);
    }

    std::string sMinigame;
    std::int32_t m_occurs = 0;
};

// A hidden-object list completed under the time limit; a slower one starts the count again.
class HoUnderTimeTrophy : public TimeEachTrophy {
public:
    HoUnderTimeTrophy() = default;
    HoUnderTimeTrophy(int points, std::string name, float requiredSeconds)
        : TimeEachTrophy(points, std::move(name), requiredSeconds, 1)
    {
    }

    void OnHiddenListCompleted(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("TimeEachTrophy", boost::serialization::base_object<TimeEachTrophy>(*this));
    }
};

// Hidden-object lists completed, each under the time limit; a slower or unfinished one fails it.
class AllHoUnderTimeTrophy : public TimeEachTrophy {
public:
    AllHoUnderTimeTrophy() = default;
    AllHoUnderTimeTrophy(int points, std::string name, float requiredSeconds, int required)
        : TimeEachTrophy(points, std::move(name), requiredSeconds, required)
    {
    }

    void OnHiddenListCompleted(sLevelInfo& info) override;
    void OnHiddenListUnfinished(sLevelInfo& info) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int /*version*/)
    {
        ar& boost::serialization::make_nvp("TimeEachTrophy", boost::serialization::base_object<TimeEachTrophy>(*this));
    }
};

// Keeps the trophies' archive registrations in a program that reads profiles: called once at
// start-up, it makes the linker take them from the game library.
void RegisterTrophyClasses();

} // namespace Brio

BOOST_CLASS_EXPORT_KEY2(Brio::ArchTrophy, "ArchTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::MayaTrophy, "MayaTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::TracesTrophy, "TracesTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::SlidersTrophy, "SlidersTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::FishTrophy, "FishTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::NoMistakeTrophy, "NoMistakeTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::AAFATrophy, "AAFATrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::SpeedTrophy, "SpeedTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::AMUTTrophy, "AMUTTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::EMUTTrophy, "EMUTTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::ELUTTrophy, "ELUTTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::HoUnderTimeTrophy, "HoUnderTimeTrophy")
BOOST_CLASS_EXPORT_KEY2(Brio::AllHoUnderTimeTrophy, "AllHoUnderTimeTrophy")
