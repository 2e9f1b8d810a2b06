#pragma once
// The texture-stage set-up of a two-material combiner.

#include "framework/graphics/Renderer.h"

namespace Brio {

class D3D9Renderer;

// Configures the texture stages for its two materials: the first from the given stage on,
// the second on the stages after the first's.
class D3DCombiner : public Combiner {
public:
    explicit D3DCombiner(D3D9Renderer* renderer) : mRenderer(renderer) {}

    void Release() override {}
    bool Apply(int stage) override;

private:
    D3D9Renderer* mRenderer;
};

} // namespace Brio
