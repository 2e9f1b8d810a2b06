#pragma once
// The current player profile and what the game screens do with it: points live in the
// profile, completed games, statistics reports to its collector, saving, selecting and
// creating profiles. Without a current profile every operation does nothing and answers
// false or empty.

#include "framework/graphics/BrioMath.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brio {

class GameStatsCollector;
class PlayerProfile;
class Trophy;

std::shared_ptr<PlayerProfile> GetCurrentPlayerProfile();
// Empties the pending trophy notices, reloads the notebook and, for a profile, hands its
// volumes and cursor setting to the application. Null drops the current profile.
void SetCurrentPlayerProfile(std::shared_ptr<PlayerProfile> profile);
// The global profile, then the current one with the application's settings (volumes, cursor,
// full screen) copied in; true when the current profile was written (the notebook then re-reads
// it). When the current profile's file could not be written, why (when given) gets the cause,
// naming the file; it is left alone without a profile or a profile manager.
bool SaveCurrentProfile(std::string* why = nullptr);
// Loads the named profile, completes it (SetProfileCompletion) and makes it current.
bool SelectPlayerProfile(const std::wstring& name);
// What a profile read from disk gets before it becomes current: the game gives it the trophies it
// lacks (a profile written by an older game or by a tool holds none). Empty: nothing.
void SetProfileCompletion(std::function<void(const std::shared_ptr<PlayerProfile>&)> complete);
bool CreatePlayerProfile(const std::wstring& name);
// Drops the trophy notices waiting for the screens of the whole program.
void ClearGlobalGameQueue();

void AddCompletedGame(const std::string& name);
bool IsGameCompleted(const std::string& name);
// A profile must be current.
std::vector<std::shared_ptr<Trophy>>& GetProfileTrophies();

// The current profile's statistics collector; empty without a current profile.
std::shared_ptr<GameStatsCollector> GetStatsCollector();
void ReportMove(bool correct);
void ReportMinigameSolved(bool solved);
// A stage starts; the argument is not used.
void ReportMinigameLeft(int unused = 0);
void ReportMinigameFinished(bool solved);

// The mouse in game coordinates.
BrioVector2 GetCursorPosition();

} // namespace Brio
