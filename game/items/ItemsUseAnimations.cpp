#include "game/items/ItemsUseAnimations.h"

#include "framework/functioninfo/FunctionInfoTable.h"
#include "framework/scene/Command.h"
#include "framework/scene/Transform.h"

#include <boost/make_shared.hpp>

namespace Brio {

namespace {

const nsFunctionInfo::FunctionInfoTable gUseAnimationFunctions("ItemsUseAnimations", {
    {"mMacheteAnim", &ItemsUseAnimations::mMacheteAnim},
    {"mHammerAnim", &ItemsUseAnimations::mHammerAnim},
});

// The item's picture turns about this point of its own frame.
constexpr float kPivot = 40.0f;

struct Swing {
    float speed;     // degrees per second
    float duration;  // seconds
    float delay;     // seconds
};

void Play(const boost::shared_ptr<TTransformTree>& target, TCommandManager& commands,
          std::initializer_list<Swing> swings, float end)
{
    if (!target)
        return;
    const auto pivot = boost::make_shared<TTransformTree>();
    const auto counter = boost::make_shared<TTransformTree>();
    target->AddChild(pivot);
    pivot->AddChild(counter);
    pivot->Translate(kPivot, kPivot);
    counter->Translate(-kPivot, -kPivot);
    // An item's save keeps its place, not its tree: a loaded item stands at rest, where the swing
    // ends, so the swing's commands stay out of the save.
    for (const Swing& swing : swings)
        AddRotationCommand(commands, pivot, swing.speed, swing.duration, swing.delay)->SetPersistent(false);
    const boost::weak_ptr<TTransformTree> tree = target;
    commands
        .AddCommand(
            [tree, pivot] {
                if (const boost::shared_ptr<TTransformTree> item = tree.lock())
                    item->RemoveChild(pivot);
            },
            0.0f, end)
        ->SetPersistent(false);
}

} // namespace

boost::shared_ptr<TCommand> AddRotationCommand(TCommandManager& commands, boost::shared_ptr<TTransform> transform,
                                               float speed, float duration, float delay)
{
    return commands.AddUpdateCommand(
        [transform = std::move(transform), speed](float step) {
            if (transform)
                transform->RotateDegrees(speed * step);
        },
        duration, delay);
}

namespace ItemsUseAnimations {

void mMacheteAnim(boost::shared_ptr<TTransformTree> target, TCommandManager& commands)
{
    Play(target, commands,
         {{120.0f, 0.2f, 0.0f}, {-120.0f, 0.2f, 0.2f}, {120.0f, 0.2f, 0.4f}, {-120.0f, 0.2f, 0.6f}}, 0.8f);
}

void mHammerAnim(boost::shared_ptr<TTransformTree> target, TCommandManager& commands)
{
    Play(target, commands, {{-120.0f, 0.4f, 0.0f}, {480.0f, 0.2f, 0.4f}, {-120.0f, 0.4f, 0.6f}}, 1.0f);
}

} // namespace ItemsUseAnimations

} // namespace Brio
