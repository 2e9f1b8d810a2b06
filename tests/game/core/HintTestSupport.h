/*
 * Supplies tests with text drawing whose measurements are known in advance, and with a rendered
 * screen whose pixels can be compared. The font appends each draw to a list instead of painting,
 * while two guards put a font or a spot image into the global hint settings for one scope. The
 * screen creates a software device, hands it to a real renderer and registers that renderer with
 * the test system. A test checks Started first, then calls Begin, draws and calls Read.
 */
#pragma once

// What the tests of the screen's hints, messages and overlays share: a font of fixed-width
// characters that records what it draws, scoped hint settings, and a real renderer on the
// software device whose pixels a test reads back.

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/core/HintEffects.h"
#include "support/RecordingRenderer.h"
#include "support/RenderDevices.h"
#include "support/ServiceFakes.h"

#include <memory>
#include <string>
#include <vector>

namespace BrioTest {

// 7 pixels a character, lines 12 apart, ascent 10.
class FixedFont : public Brio::Font {
public:
    struct Drawn {
        float x;
        float y;
        std::wstring text;
        Brio::Color color;
    };

    bool Load(const std::string&) override { return true; }
    float GetAscent() const override { return 10.0f; }
    float GetLineSpacing() const override { return 12.0f; }
    float CharWidth(wchar_t) const override { return 7.0f; }
    float CharWidthKern(wchar_t, wchar_t) const override { return 7.0f; }
    float StringWidth(const std::wstring& text) const override { return 7.0f * static_cast<float>(text.size()); }
    // The transform is dropped, so a recorded position is the x and y as passed. With the fixed
    // widths, "abc" measures 21 pixels.
    void DrawString(Brio::Graphics&, float x, float y, const Brio::BrioTransform2D&, const std::wstring& text,
                    const Brio::Color& color) override
    {
        drawn.push_back({x, y, text, color});
    }

    std::vector<Drawn> drawn;
};

class ScopedHintFont {
public:
    // The destructor sets null rather than the earlier font, so an inner guard would leave an
    // outer one without its font. The guard does not own the font.
    explicit ScopedHintFont(Brio::Font* font) { Brio::Hint::SetFont(font); }
    ~ScopedHintFont() { Brio::Hint::SetFont(nullptr); }
};

class ScopedSpotImage {
public:
    explicit ScopedSpotImage(Brio::Image* image) { Brio::Highlighting::SetSpotImage(image); }
    ~ScopedSpotImage() { Brio::Highlighting::SetSpotImage(nullptr); }
};

// A 1024 x 768 screen drawn by the real renderer on the software device, installed as the
// registry's renderer.
class PixelScreen {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    struct Shot {
        // Rows lie end to end from the top, so the pixel at (3, 2) is entry 2 * 1024 + 3 = 2051.
        // Coordinates are not range-checked.
        std::vector<std::uint32_t> pixels;
        // 0xRRGGBB.
        std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)] & 0xFFFFFFu; }
    };

    explicit PixelScreen(TestSystem& system) : mSystem(&system)
    {
        auto made = MakeRenderDevice(DeviceKind::Software, kWidth, kHeight, platform::DeviceCaps(), error);
        if (!made)
            return;
        mDevice = made.get();
        // std::function needs a copyable callable, which a lambda holding a unique_ptr is not, so
        // the device sits behind a shared_ptr. It can be moved out once.
        auto holder = std::make_shared<std::unique_ptr<platform::RenderDevice>>(std::move(made));
        Brio::D3D9Renderer::SetDeviceFactory(
            [holder](Brio::OsData*, int, int) -> std::unique_ptr<platform::RenderDevice> { return std::move(*holder); });
        renderer = std::make_shared<Brio::D3D9Renderer>();
        const bool started = renderer->Init(nullptr, kWidth, kHeight);
        // The holder is empty after its one use, so the factory must not stay installed for a
        // later renderer.
        Brio::D3D9Renderer::SetDeviceFactory(nullptr);
        if (!started) {
            error = "the renderer did not start";
            mDevice = nullptr;
            return;
        }
        system.mRenderer = renderer;
    }
    ~PixelScreen()
    {
        if (renderer && renderer->IsInFrame())
            renderer->EndFrame();
        // A test may have installed another renderer since, and that one is left in place.
        if (mSystem->mRenderer == renderer)
            mSystem->mRenderer.reset();
    }

    bool Started() const { return mDevice != nullptr; }

    std::shared_ptr<Brio::Image> MakeImage(int width, int height, const std::vector<std::uint32_t>& pixels)
    {
        std::shared_ptr<Brio::Image> image = renderer->CreateImage();
        image->CreateFromPixels(width, height, pixels.data());
        return image;
    }

    // A frame cleared to the colour.
    bool Begin(std::uint32_t clear)
    {
        renderer->SetClearColor(clear);
        if (!renderer->BeginFrame())
            return false;
        renderer->ResetClipRect();
        return true;
    }

    Shot Read()
    {
        Shot shot;
        shot.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
        mDevice->ReadBackBuffer(0, 0, kWidth, kHeight, shot.pixels.data());
        return shot;
    }

    std::shared_ptr<Brio::D3D9Renderer> renderer;
    std::string error;

private:
    TestSystem* mSystem;
    platform::RenderDevice* mDevice = nullptr;
};

} // namespace BrioTest
