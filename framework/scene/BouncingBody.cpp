/*
 * Adapts the shared physics step to callers that hold a BouncingBody: bounce callbacks are wrapped
 * so the base class can store them, and a timed run is the base Update bound into a manager
 * command.
 */
#include "framework/scene/BouncingBody.h"

#include <limits>

#include <boost/bind/bind.hpp>

namespace Brio {

void BouncingBody::AddBounceCallback(const BodyBounceCallback& callback)
{
    if (!callback)
        return;
    // Only this body runs its callbacks, so the body handed back is always a BouncingBody.
    TSimplePhysic::AddBounceCallback([callback](TSimplePhysic* body, TCollisionType kind) {
        callback(static_cast<BouncingBody*>(body), kind);
    });
}

TCommandManager::CommandPtr BouncingBody::Run(const boost::shared_ptr<BouncingBody>& body,
                                              TCommandManager& manager, float duration)
{
    if (!body)
        return TCommandManager::CommandPtr();
    // The negated test also sends NaN to the unlimited run.
    if (!(duration > 0.0f))
        duration = std::numeric_limits<float>::max();
    return manager.AddUpdateCommand(
        boost::bind(&TSimplePhysic::Update, boost::shared_ptr<TSimplePhysic>(body), boost::placeholders::_1),
        duration, 0.0f);
}

} // namespace Brio
