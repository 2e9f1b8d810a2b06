#pragma once
// A renderer that records what is drawn.

#include "support/NullRenderer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace BrioTest {

// An image that only has a size: enough to be drawn through a recording renderer.
class SizedImage : public Brio::Image {
public:
    SizedImage(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    bool Apply(int) override { return false; }
    // Any file gives the picture its fixed size.
    bool LoadFromFile(const std::string&, const std::string&) override { return true; }
    bool CreateRenderTarget(int, int) override { return false; }
    bool CreateFromPixels(int, int, const std::uint32_t*) override { return false; }
};

// A renderer that writes every state change and draw it receives into `log`, as short
// text ("blend 4,5", "fillT 10x20 ff000000"...), and keeps each draw's arguments in `draws`.
// Scale and clip rectangle are kept so that callers can read them back.
class RecordingRenderer : public NullRenderer {
public:
    struct Draw {
        std::string kind;  // "image", "imageT", "fillT", "rect", "line", "batch", "batchT"
        Brio::Image* image = nullptr;
        float x = 0, y = 0, width = 0, height = 0;  // a line: (x, y) to (width, height)
        std::uint32_t color = 0;
        Brio::cMatrix3x3 matrix;
        Brio::ImageDrawParams params;
        std::vector<Brio::SpriteItem> sprites;
        std::vector<Brio::SpriteItemTransformed> spritesT;
        Brio::BrioVector2 scale;  // the renderer's scale at the draw
        Brio::FRect clip;         // the renderer's clip rectangle at the draw
    };

    static std::string Num(float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return text;
    }
    static std::string Hex(std::uint32_t v)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08x", v);
        return text;
    }

    void SetScale(float sx, float sy) override
    {
        scale = Brio::BrioVector2(sx, sy);
        log.push_back("scale " + Num(sx) + "," + Num(sy));
    }
    Brio::BrioVector2 GetScale() const override { return scale; }
    void SetClipRect(float x, float y, float width, float height) override
    {
        clip.Set(x, y, width, height);
        log.push_back("clip " + Num(x) + "," + Num(y) + " " + Num(width) + "x" + Num(height));
    }
    Brio::FRect GetClipRect() const override { return clip; }
    void ResetClipRect() override
    {
        clip.Set(0, 0, 1024, 768);
        log.push_back("reset clip");
    }
    void SetBlendFunc(int source, int destination) override
    {
        log.push_back("blend " + std::to_string(source) + "," + std::to_string(destination));
    }
    void SetMinFilter(int filter) override { log.push_back("min " + std::to_string(filter)); }
    void SetMagFilter(int filter) override { log.push_back("mag " + std::to_string(filter)); }
    void SetAddressU(int mode) override { log.push_back("addressU " + std::to_string(mode)); }
    void SetAddressV(int mode) override { log.push_back("addressV " + std::to_string(mode)); }

    void DrawImage(Brio::Image* image, float x, float y, const Brio::ImageDrawParams& params) override
    {
        Draw& d = Add("image", image);
        d.x = x;
        d.y = y;
        d.params = params;
        log.push_back("image " + Num(x) + "," + Num(y) + " mask " + std::to_string(params.mMask));
    }
    void DrawImageTransformed(Brio::Image* image, const Brio::cMatrix3x3& matrix,
                              const Brio::ImageDrawParams& params) override
    {
        Draw& d = Add("imageT", image);
        d.matrix = matrix;
        d.params = params;
        log.push_back("imageT " + Num(matrix.m20) + "," + Num(matrix.m21) + " mask " + std::to_string(params.mMask));
    }
    void FillRectTransformed(const Brio::cMatrix3x3& matrix, float width, float height, std::uint32_t color) override
    {
        Draw& d = Add("fillT", nullptr);
        d.matrix = matrix;
        d.width = width;
        d.height = height;
        d.color = color;
        log.push_back("fillT " + Num(matrix.m20) + "," + Num(matrix.m21) + " " + Num(width) + "x" + Num(height) + " " +
                      Hex(color));
    }
    void DrawRect(float x, float y, float width, float height, std::uint32_t color) override
    {
        Draw& d = Add("rect", nullptr);
        d.x = x;
        d.y = y;
        d.width = width;
        d.height = height;
        d.color = color;
        log.push_back("rect " + Num(x) + "," + Num(y) + " " + Num(width) + "x" + Num(height) + " " + Hex(color));
    }
    void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t color) override
    {
        Draw& d = Add("line", nullptr);
        d.x = x1;
        d.y = y1;
        d.width = x2;
        d.height = y2;
        d.color = color;
        log.push_back("line " + Num(x1) + "," + Num(y1) + " " + Num(x2) + "," + Num(y2) + " " + Hex(color));
    }
    void DrawImageBatch(Brio::Image* image, const Brio::SpriteItem* items, int count) override
    {
        Draw& d = Add("batch", image);
        d.sprites.assign(items, items + count);
        log.push_back("batch " + std::to_string(count));
    }
    void DrawImageBatchTransformed(Brio::Image* image, const Brio::SpriteItemTransformed* items, int count) override
    {
        Draw& d = Add("batchT", image);
        d.spritesT.assign(items, items + count);
        log.push_back("batchT " + std::to_string(count));
    }

    // The log entries that are draws, in order.
    std::vector<std::string> DrawLog() const
    {
        std::vector<std::string> out;
        for (const std::string& entry : log)
            for (const char* kind : {"image", "fillT", "rect ", "line ", "batch"})
                if (entry.compare(0, std::char_traits<char>::length(kind), kind) == 0) {
                    out.push_back(entry);
                    break;
                }
        return out;
    }
    // The frame's clear is recorded like any other call; it keeps what was recorded.
    void Clear() override { log.push_back("clear"); }

    // Forgets what was recorded so far.
    void ClearLog()
    {
        log.clear();
        draws.clear();
    }

    std::vector<std::string> log;
    std::vector<Draw> draws;
    Brio::BrioVector2 scale{1.0f, 1.0f};
    Brio::FRect clip{0, 0, 1024, 768};

private:
    Draw& Add(const char* kind, Brio::Image* image)
    {
        draws.emplace_back();
        Draw& d = draws.back();
        d.kind = kind;
        d.image = image;
        d.scale = scale;
        d.clip = clip;
        return d;
    }
};

} // namespace BrioTest
