/*
 * Returns the caller's own context, so the result lives no longer than that argument.
 */
#include "framework/scene/SceneGraphics.h"

namespace Brio {

Graphics& GetGuiLayerContext(Graphics& g)
{
    return g;
}

} // namespace Brio
