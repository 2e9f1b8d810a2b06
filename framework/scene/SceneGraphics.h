#pragma once

namespace Brio {

class Graphics;

// The context a clip marked draw-absolute draws through: the shared GUI layer, whose draws
// are replayed on top of every screen. Until that layer exists, the given context itself.
Graphics& GetGuiLayerContext(Graphics& g);

} // namespace Brio
