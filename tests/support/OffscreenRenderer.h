#pragma once

// The program's renderer started without a window, on the software device.

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "platform/RenderDevice.h"

#include <memory>

namespace BrioTest {

// A renderer of the size on an offscreen software device; null when it does not start.
inline std::shared_ptr<Brio::D3D9Renderer> OffscreenRenderer(int width, int height)
{
    Brio::D3D9Renderer::SetDeviceFactory(
        [](Brio::OsData*, int w, int h) { return platform::CreateOffscreenRenderDevice(w, h); });
    auto renderer = std::make_shared<Brio::D3D9Renderer>();
    const bool started = renderer->Init(nullptr, width, height);
    Brio::D3D9Renderer::SetDeviceFactory(nullptr);
    return started ? renderer : nullptr;
}

} // namespace BrioTest
