#pragma once
// A renderer without a device.

#include "framework/graphics/Renderer.h"

#include <cstdint>
#include <memory>

namespace BrioTest {

// A renderer without a device: every operation does nothing and reports nothing drawn.
// Fakes derive from it and record what their test looks at.
class NullRenderer : public Brio::Renderer {
public:
    void ReapplyStates() override {}
    void SetOffset(float /*x*/, float /*y*/) override {}
    void SetScale(float /*sx*/, float /*sy*/) override {}
    Brio::BrioVector2 GetOffset() const override { return Brio::BrioVector2(); }
    Brio::BrioVector2 GetScale() const override { return Brio::BrioVector2(1.0f, 1.0f); }
    void SetOption(int /*option*/) override {}
    void SetViewport(int /*x*/, int /*y*/, int /*width*/, int /*height*/) override {}
    void GetViewport(int& x, int& y, int& width, int& height) const override { x = 0; y = 0; width = 0; height = 0; }
    void SetDisplayMode(bool /*fullScreen*/, int /*width*/, int /*height*/) override {}
    bool IsVSync() const override { return false; }
    void SetVSync(bool /*on*/) override {}
    void SetClipRect(float /*x*/, float /*y*/, float /*width*/, float /*height*/) override {}
    Brio::FRect GetClipRect() const override { return Brio::FRect(); }
    void ResetClipRect() override {}
    bool BeginFrame() override { return false; }
    bool EndFrame() override { return false; }
    bool Init(Brio::OsData* /*data*/, int /*width*/, int /*height*/) override { return false; }
    bool ReleaseDevice() override { return false; }
    void DrawLineList(const Brio::LineVertex* /*vertices*/, int /*count*/) override {}
    void DrawLine(float /*x1*/, float /*y1*/, float /*x2*/, float /*y2*/, std::uint32_t /*color*/) override {}
    void DrawLine(const Brio::BrioVector2& /*a*/, const Brio::BrioVector2& /*b*/, std::uint32_t /*color*/) override {}
    void DrawLineList3D(const Brio::LineVertex* /*vertices*/, int /*count*/) override {}
    void DrawLine3D(float /*x1*/, float /*y1*/, float /*z1*/, float /*x2*/, float /*y2*/, float /*z2*/, std::uint32_t /*color*/) override {}
    void DrawLine3D(const Brio::BrioVector3& /*a*/, const Brio::BrioVector3& /*b*/, std::uint32_t /*color*/) override {}
    void DrawRectTransformed(const Brio::cMatrix3x3& /*matrix*/, float /*width*/, float /*height*/, std::uint32_t /*color*/) override {}
    void DrawRect(float /*x*/, float /*y*/, float /*width*/, float /*height*/, std::uint32_t /*color*/) override {}
    void FillRectTransformed(const Brio::cMatrix3x3& /*matrix*/, float /*width*/, float /*height*/, std::uint32_t /*color*/) override {}
    void FillRect(float /*x*/, float /*y*/, float /*width*/, float /*height*/, std::uint32_t /*color*/) override {}
    void DrawImageBatchTransformed(Brio::Image* /*image*/, const Brio::SpriteItemTransformed* /*items*/, int /*count*/) override {}
    void DrawImageBatch(Brio::Image* /*image*/, const Brio::SpriteItem* /*items*/, int /*count*/) override {}
    void DrawImageTransformed(Brio::Image* /*image*/, const Brio::cMatrix3x3& /*matrix*/, std::uint32_t /*color*/) override {}
    void DrawImageTransformed(Brio::Image* /*image*/, const Brio::cMatrix3x3& /*matrix*/, const Brio::ImageDrawParams& /*params*/) override {}
    void DrawImage(Brio::Image* /*image*/, float /*x*/, float /*y*/, std::uint32_t /*color*/) override {}
    void DrawImage(Brio::Image* /*image*/, float /*x*/, float /*y*/, const Brio::ImageDrawParams& /*params*/) override {}
    void DrawMaterialTransformed(Brio::Material* /*material*/, const Brio::cMatrix3x3& /*matrix*/, std::uint32_t /*color*/) override {}
    void DrawMaterial(Brio::Material* /*material*/, float /*x*/, float /*y*/, std::uint32_t /*color*/) override {}
    bool SetRenderTarget(Brio::Image* /*image*/) override { return false; }
    void DrawDebugGrid() override {}
    std::uint32_t GetClearColor() const override { return 0; }
    void SetClearColor(std::uint32_t /*color*/) override {}
    void Clear() override {}
    void ClearDepth() override {}
    void SetBlendFactor(std::uint32_t /*color*/) override {}
    std::uint32_t GetBlendFactor() const override { return 0; }
    void SetLighting(bool /*on*/) override {}
    void SetAlphaBlending(bool /*on*/) override {}
    void SetBlendFunc(int /*source*/, int /*destination*/) override {}
    void GetBlendFunc(int& source, int& destination) const override { source = 0; destination = 0; }
    void SetFillMode(int /*mode*/) override {}
    bool SetTextureStage(int /*stage*/) override { return false; }
    void SetMinFilter(int /*filter*/) override {}
    void SetMagFilter(int /*filter*/) override {}
    void SetAddressU(int /*mode*/) override {}
    void SetAddressV(int /*mode*/) override {}
    void SetColorOp(int /*op*/) override {}
    void SetAlphaOp(int /*op*/) override {}
    void SetStageOption(int /*option*/) override {}
    void SetTexture(Brio::Image* /*image*/) override {}
    void UnbindTextures(int /*firstStage*/) override {}
    void PopWorld() override {}
    void PushWorld() override {}
    Brio::cMatrix4x4 GetView() const override { return Brio::cMatrix4x4(); }
    Brio::cMatrix4x4 GetProjection() const override { return Brio::cMatrix4x4(); }
    Brio::cMatrix4x4 GetWorld() const override { return Brio::cMatrix4x4(); }
    void SetView(const Brio::cMatrix4x4& /*matrix*/) override {}
    void SetProjection(const Brio::cMatrix4x4& /*matrix*/) override {}
    void SetWorld(const Brio::cMatrix4x4& /*matrix*/) override {}
    std::shared_ptr<Brio::Image> CreateImage() override { return nullptr; }
    std::shared_ptr<Brio::Combiner> CreateCombiner() override { return nullptr; }
    int GetFillMode() const override { return 0; }
    int GetMaxTextureSize() const override { return 0; }
    int GetMemoryStat() const override { return 0; }
    int GetAtlasStat(float /*value*/) const override { return 0; }
    bool IsNonPow2Supported() const override { return false; }
    void Lock() override {}
    void Unlock() override {}
};

} // namespace BrioTest
