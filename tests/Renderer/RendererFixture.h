#pragma once
// A renderer started on a test device.

#include "RecordingDevice.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "Renderer/Renderer/DirectX/D3DImage.h"
#include "Renderer/Renderer/DirectX/D3DTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace BrioTest {

// A renderer started on a device made by `make` (1024 x 768 application area).
template <class Device>
Device* StartRenderer(Brio::D3D9Renderer& renderer, std::unique_ptr<Device> device, int width = 1024, int height = 768)
{
    Device* raw = device.get();
    auto holder = std::make_shared<std::unique_ptr<Device>>(std::move(device));
    Brio::D3D9Renderer::SetDeviceFactory(
        [holder](Brio::OsData*, int, int) -> std::unique_ptr<platform::RenderDevice> { return std::move(*holder); });
    const bool started = renderer.Init(nullptr, width, height);
    Brio::D3D9Renderer::SetDeviceFactory(nullptr);
    EXPECT_TRUE(started);
    return started ? raw : nullptr;
}

class RecordingRendererTest : public ::testing::Test {
protected:
    void SetUp() override { Start(platform::DeviceCaps()); }

    void Start(platform::DeviceCaps caps)
    {
        renderer = std::make_unique<Brio::D3D9Renderer>();
        device = StartRenderer(*renderer, std::make_unique<RecordingDevice>(caps));
        ASSERT_NE(device, nullptr);
        device->ClearRecords();
    }

    // An image made from pixels: width x height of one colour, or the given pixels.
    std::shared_ptr<Brio::Image> MakeImage(int width, int height, std::uint32_t color = 0xFFFFFFFF)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, color);
        std::shared_ptr<Brio::Image> image = renderer->CreateImage();
        EXPECT_TRUE(image->CreateFromPixels(width, height, pixels.data()));
        return image;
    }

    std::unique_ptr<Brio::D3D9Renderer> renderer;
    RecordingDevice* device = nullptr;
};

} // namespace BrioTest
