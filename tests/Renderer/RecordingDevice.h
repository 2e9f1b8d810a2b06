/*
 * Stands in for the graphics hardware in renderer tests, so that a test can look at the calls
 * themselves instead of at pixels. State changes, uploads and draws leave a text entry in one
 * shared log, in the order they arrive, while vertices, bound textures, the target and matrices
 * are also kept as values because the log names them only briefly. A test draws, reads the public
 * fields, and calls ClearRecords before a step it wants to see alone. Textures go through Make and
 * DestroyTexture, which maintain the set of live ones that the destructor frees.
 */
#pragma once

// A render device that records what reaches it: state changes as text, triangle and line
// lists as vertices. Textures keep their pixels in memory like the real device's CPU copies.
#include "platform/RenderDevice.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace BrioTest {

// The device casts DeviceTexture pointers to this type without a check, so it must be handed
// textures it made itself.
class FakeTexture : public platform::DeviceTexture {
public:
    // The vector starts zeroed, so a new texture reads as 0 until it is written. The cast comes
    // before the multiplication so that the product is not formed in int.
    FakeTexture(int w, int h, bool target) : width(w), height(h), isTarget(target), pixels(static_cast<std::size_t>(w) * h) {}
    int width, height;
    bool isTarget;
    std::vector<std::uint32_t> pixels;
};

class RecordingDevice : public platform::RenderDevice {
public:
    explicit RecordingDevice(platform::DeviceCaps caps = platform::DeviceCaps()) : caps(caps) {}

    platform::DeviceCaps GetCaps() const override { return caps; }

    platform::DeviceTexture* CreateTexture(int w, int h) override { return Make(w, h, false); }
    platform::DeviceTexture* CreateTargetTexture(int w, int h) override { return Make(w, h, true); }
    void DestroyTexture(platform::DeviceTexture* t) override
    {
        auto* f = static_cast<FakeTexture*>(t);
        // erase returns 0 for null and for a pointer already destroyed, so such a call is neither
        // logged nor deleted twice.
        if (textures.erase(f)) {
            log.push_back("destroy texture");
            delete f;
        }
    }
    std::uint32_t* LockTexture(platform::DeviceTexture* t, int& pitch) override
    {
        auto* f = static_cast<FakeTexture*>(t);
        // Targets cannot be locked; pitch then stays as the caller left it.
        if (f->isTarget) return nullptr;
        // The pitch counts pixels, not bytes: a 64-wide texture gives 64.
        pitch = f->width;
        return f->pixels.data();
    }
    void UnlockTexture(platform::DeviceTexture*, int x, int y, int w, int h) override
    {
        // The caller wrote straight into the pixels, so there is nothing to copy, just the changed
        // rectangle to note.
        log.push_back("upload " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                      std::to_string(h));
    }
    bool ReadTexture(platform::DeviceTexture* t, int x, int y, int w, int h, std::uint32_t* out) override
    {
        auto* f = static_cast<FakeTexture*>(t);
        // A rectangle reaching past the texture fails before out is touched.
        if (x < 0 || y < 0 || x + w > f->width || y + h > f->height) return false;
        // Rows lie w apart in out but the full width apart in the texture: in an 8-wide one, a
        // read at (1, 3) starts at index 3 * 8 + 1 = 25.
        for (int row = 0; row < h; ++row)
            std::memcpy(out + row * w, &f->pixels[static_cast<std::size_t>(y + row) * f->width + x], static_cast<std::size_t>(w) * 4);
        return true;
    }

    void SetRenderState(platform::RenderState state, std::uint32_t value) override
    {
        // Indexed by the numeric value of the state, so the names have to keep the order of the
        // enumeration.
        static const char* names[] = {"blend", "src", "dst", "constant", "fill", "lighting"};
        log.push_back(std::string(names[static_cast<int>(state)]) + "=" + std::to_string(value));
    }
    void SetStageState(int stage, platform::StageState state, int value) override
    {
        static const char* names[] = {"min", "mag", "addressU", "addressV", "texcoord", "colorop", "alphaop"};
        log.push_back(std::to_string(stage) + ":" + names[static_cast<int>(state)] + "=" + std::to_string(value));
    }
    void SetStageTexture(int stage, platform::DeviceTexture* t) override
    {
        // A borrowed pointer, kept because the log says just set or none. Stages run from 0 to 7.
        bound[stage] = t;
        log.push_back(std::to_string(stage) + ":texture=" + (t ? "set" : "none"));
    }
    void SetDefaultMaterial() override { log.push_back("material"); }
    void SetTransform(platform::TransformKind kind, const float m[16]) override
    {
        static const char* names[] = {"projection", "view", "world"};
        log.push_back(names[static_cast<int>(kind)]);
        std::memcpy(transforms[static_cast<int>(kind)], m, sizeof(float) * 16);
    }
    void SetViewport(int x, int y, int w, int h) override
    {
        log.push_back("viewport " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                      std::to_string(h));
    }
    bool BeginScene() override { log.push_back("begin"); return true; }
    bool EndScene() override { log.push_back("end"); return true; }
    void Present() override { log.push_back("present"); }
    void Clear(std::uint32_t) override { log.push_back("clear"); }
    bool SetRenderTarget(platform::DeviceTexture* t) override
    {
        target = t;
        log.push_back(std::string("target=") + (t ? "texture" : "window"));
        return true;
    }
    platform::DeviceTexture* GetRenderTarget() const override { return target; }
    void SetVSync(bool on) override { log.push_back(std::string("vsync=") + (on ? "1" : "0")); }
    void DrawTriangles(const platform::DeviceVertex* v, int count) override
    {
        log.push_back("triangles " + std::to_string(count));
        // One entry per call, which lets tests count draw calls; a draw of zero vertices would add
        // an empty batch.
        batches.emplace_back(v, v + count);
    }
    void DrawLines(const platform::DeviceLineVertex* v, int count) override
    {
        log.push_back("lines " + std::to_string(count));
        // Lines of several calls run together here; the counts per call are in the log.
        lines.insert(lines.end(), v, v + count);
    }
    platform::DeviceStatus GetStatus() const override { return status; }
    // Whatever the argument, the device asks for a reset until Reset is called.
    void ReportLost(bool) override { status = platform::DeviceStatus::NeedsReset; }
    bool Reset() override
    {
        log.push_back("reset");
        status = platform::DeviceStatus::Ok;
        return true;
    }
    // Nothing is rasterised here, so there are no pixels to give.
    bool ReadBackBuffer(int, int, int, int, std::uint32_t*) override { return false; }

    ~RecordingDevice() override
    {
        for (FakeTexture* t : textures) delete t;
    }

    // Every triangle vertex drawn, in order.
    std::vector<platform::DeviceVertex> AllVertices() const
    {
        std::vector<platform::DeviceVertex> all;
        for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    void ClearRecords()
    {
        // Bindings, target, matrices, status and textures stay, since they describe the present
        // state and not the history.
        log.clear();
        batches.clear();
        lines.clear();
    }

    platform::DeviceCaps caps;
    std::vector<std::string> log;
    std::vector<std::vector<platform::DeviceVertex>> batches;
    std::vector<platform::DeviceLineVertex> lines;
    platform::DeviceTexture* bound[8] = {};
    platform::DeviceTexture* target = nullptr;
    float transforms[3][16] = {};
    platform::DeviceStatus status = platform::DeviceStatus::Ok;
    std::set<FakeTexture*> textures;

private:
    platform::DeviceTexture* Make(int w, int h, bool target)
    {
        // An empty or negative size gives null and no log entry.
        if (w <= 0 || h <= 0) return nullptr;
        auto* t = new FakeTexture(w, h, target);
        textures.insert(t);
        log.push_back(std::string(target ? "create target " : "create texture ") + std::to_string(w) + "x" +
                      std::to_string(h));
        return t;
    }
};

} // namespace BrioTest
