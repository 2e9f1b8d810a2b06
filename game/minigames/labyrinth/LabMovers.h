#pragma once
// What moves on a labyrinth level: the character, the arrows the player lays and the hint
// runner, and what the level asks of the screen that holds it. Positions are pixels from the
// level's top-left corner; a half-cell is 40 x 40, and anything at rest on half-cell (c, r)
// stands at (c x 40 + 8, r x 40 + 8). Directions: 0 up, 1 right, 2 down, 3 left.

#include <cstdint>
#include <memory>
#include <string>

#include <boost/function.hpp>

namespace Brio {

class cFinalPath;
class cLabLevel;
class noxParticleSystem;
class TImageExRenderable;

// Spawns a named particle effect at a screen point, started; null when there is none.
class ParticlesSpawner {
public:
    virtual ~ParticlesSpawner() = default;
    virtual std::shared_ptr<noxParticleSystem> SpawnParticlesAt(float x, float y, const std::string& name) = 0;
};

// The sounds and the zoom a level asks of its screen.
class ILabLevelOwner {
public:
    virtual ~ILabLevelOwner() = default;
    virtual void PlayLabSound(const std::string& id) = 0;
    virtual void StartLabLoop(const std::string& id) = 0;
    virtual void StopLabLoop(const std::string& id) = 0;
    // After a bad move the view zooms back out.
    virtual void ZoomBackOut() = 0;
};

struct cLabDirection {
    static constexpr int kColumn[4] = {0, 1, 0, -1};
    static constexpr int kRow[4] = {-1, 0, 1, 0};
};

class cLabCharacter {
public:
    // Pixels per 10 ms: walking, and walking a route back to the start.
    static constexpr float kWalkSpeed = 0.99f;
    static constexpr float kRouteSpeed = 2.0f;

    explicit cLabCharacter(cLabLevel* level);

    // Stands at rest on the half-cell.
    void PlaceAt(int column, int row);
    // Sets off towards the free neighbour in the direction; refused while moving or frozen.
    void Step(int direction);
    // The walk of one update: dt seconds.
    void Move(float dt);
    // Follows the route from its first point; false when it has none.
    void Follow(std::shared_ptr<cFinalPath> route);
    void Halt();

    boost::function<void()> onStopped;
    boost::function<void()> onRouteFinished;
    std::shared_ptr<TImageExRenderable> picture;
    cLabLevel* level;
    bool moving = false;
    bool frozen = false;
    float x = 0.0f;
    float y = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    std::int16_t targetColumn = 0;
    std::int16_t targetRow = 0;
    std::int16_t column = 0;
    std::int16_t row = 0;
    std::uint8_t direction = 1;
    std::shared_ptr<cFinalPath> route;
    int routeIndex = 0;
    float animationTime = 0.0f;
    bool followingRoute = false;

private:
    void NextRoutePoint();
    // Reached the target half-cell without a route: keys, arrows, then on or a bad move.
    void Arrive();
};

struct cLabArrow {
    std::int16_t column = 0;
    std::int16_t row = 0;
    bool alive = true;
    std::uint8_t direction = 2;
    cLabLevel* level = nullptr;
};

// The runner that shows the way to the goal along a route.
class cLabHint {
public:
    cLabHint(int column, int row, std::shared_ptr<cFinalPath> route, std::shared_ptr<noxParticleSystem> effect);
    // One update of dt seconds, at the character's route speed.
    void Move(float dt);

    float x = 0.0f;
    float y = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    std::int16_t targetColumn = 0;
    std::int16_t targetRow = 0;
    std::int16_t column = 0;
    std::int16_t row = 0;
    std::shared_ptr<cFinalPath> route;
    int routeIndex = 0;
    std::shared_ptr<noxParticleSystem> effect;
    bool done = false;

private:
    void NextPoint();
};

} // namespace Brio
