#pragma once
// The renderer on the platform render device.

#include "framework/core/CritSect.h"
#include "framework/graphics/RendererCommon.h"
#include "platform/RenderDevice.h"

#include <functional>
#include <memory>
#include <vector>

// The renderer on the platform render device: a cache of every device state it sets (so that
// redundant changes never reach the device), frames under the renderer lock, the projection,
// view and world matrices with a 64-deep world stack, render targets and the device reset.
namespace Brio {

class D3DImage;
class D3DTexture;

class D3D9Renderer : public RendererCommon {
public:
    static constexpr int kStageCount = 8;
    static constexpr int kWorldStackSize = 64;

    // Makes the render device for what an OsData carries (null: none can be made). Without a
    // factory, Init makes a device for the window of an OsWinData.
    using DeviceFactory = std::function<std::unique_ptr<platform::RenderDevice>(OsData* data, int width, int height)>;
    static void SetDeviceFactory(DeviceFactory factory);

    D3D9Renderer();
    ~D3D9Renderer() override;

    // Renderer
    void ReapplyStates() override;
    void SetOffset(float, float) override {}
    void SetScale(float sx, float sy) override;
    BrioVector2 GetOffset() const override { return BrioVector2(); }
    BrioVector2 GetScale() const override { return mScale; }
    void SetOption(int) override {}
    void SetViewport(int x, int y, int width, int height) override;
    void SetDisplayMode(bool fullScreen, int width, int height) override;
    bool IsVSync() const override { return mVSync; }
    void SetVSync(bool on) override;
    bool BeginFrame() override;
    bool EndFrame() override;
    bool RepeatFrame() override;
    bool Init(OsData* data, int width, int height) override;
    bool ReleaseDevice() override;
    void DrawLineList(const LineVertex* vertices, int count) override;
    void DrawLineList3D(const LineVertex* vertices, int count) override;
    bool SetRenderTarget(Image* image) override;
    std::uint32_t GetClearColor() const override { return mClearColor; }
    void SetClearColor(std::uint32_t color) override { mClearColor = color; }
    void Clear() override;
    void ClearDepth() override {}
    void SetBlendFactor(std::uint32_t color) override;
    std::uint32_t GetBlendFactor() const override { return mBlendFactorColor; }
    void SetLighting(bool on) override;
    void SetAlphaBlending(bool on) override;
    void SetBlendFunc(int source, int destination) override;
    void GetBlendFunc(int& source, int& destination) const override;
    void SetFillMode(int mode) override;
    bool SetTextureStage(int stage) override;
    void SetMinFilter(int filter) override;
    void SetMagFilter(int filter) override;
    void SetAddressU(int mode) override;
    void SetAddressV(int mode) override;
    void SetColorOp(int op) override;
    void SetAlphaOp(int op) override;
    void SetStageOption(int) override {}
    void SetTexture(Image* image) override;
    void UnbindTextures(int firstStage) override;
    void PopWorld() override;
    void PushWorld() override;
    cMatrix4x4 GetView() const override { return mView; }
    cMatrix4x4 GetProjection() const override { return mProjection; }
    cMatrix4x4 GetWorld() const override { return mWorld[mWorldTop]; }
    void SetView(const cMatrix4x4& matrix) override;
    void SetProjection(const cMatrix4x4& matrix) override;
    void SetWorld(const cMatrix4x4& matrix) override;
    std::shared_ptr<Image> CreateImage() override;
    std::shared_ptr<Combiner> CreateCombiner() override;
    int GetFillMode() const override { return mFillMode; }
    int GetMaxTextureSize() const override;
    bool IsNonPow2Supported() const override;
    void Lock() override { mLock.Lock(); }
    void Unlock() override { mLock.Unlock(); }

    // RendererCommon
    void ResetMaterial() override;

    // Raw device texture for the current stage, cached.
    virtual void SetStageTexture(platform::DeviceTexture* texture);
    virtual void SetTexCoordIndex(int index);

    // The device (null before Init and after ReleaseDevice) and a token that expires with it.
    platform::RenderDevice* GetDevice() const { return mDevice.get(); }
    std::weak_ptr<void> GetDeviceToken() const { return mDeviceToken; }
    // Expires when the renderer is destroyed.
    std::weak_ptr<void> GetLifetimeToken() const { return mAlive; }
    D3DImage* GetRenderTarget() const { return mRenderTarget; }
    int GetWorldTop() const { return mWorldTop; }
    int GetCurrentStage() const { return mCurrentStage; }
    bool IsInFrame() const { return mInFrame; }

    // Render-target textures rebuilt after a device reset.
    void AddToResetList(const std::shared_ptr<D3DTexture>& texture);
    void RemoveFromResetList(const D3DTexture* texture);
    std::size_t GetResetListSize() const { return mResetList.size(); }
    // A device texture about to be destroyed leaves the stage cache.
    void ForgetDeviceTexture(platform::DeviceTexture* texture);

    // Resets the device after it was lost (also run by EndFrame when the device asks for it).
    void ResetDevice();

protected:
    void DrawTriangleList(const TexturedVertex* vertices, int count) override;

private:
    struct StageCache {
        int magFilter = kFilterPoint;
        int minFilter = kFilterPoint;
        int addressU = kAddressClamp;
        int addressV = kAddressClamp;
        int texCoordIndex = 0;
        int colorOp = kOpModulate;
        int alphaOp = kOpModulate;
        platform::DeviceTexture* texture = nullptr;
    };

    void ResetStateCache();
    void SetStageState(platform::StageState state, int& cached, int value);
    void SendTransform(platform::TransformKind kind, const cMatrix4x4& matrix);

    BrioVector2 mScale;
    std::unique_ptr<platform::RenderDevice> mDevice;
    std::shared_ptr<void> mDeviceToken;
    std::shared_ptr<void> mAlive = std::make_shared<int>(0);
    D3DImage* mRenderTarget = nullptr;
    bool mInFrame = false;
    bool mVSync = false;
    bool mTargetChanged = false;
    int mWorldTop = 0;
    std::uint32_t mClearColor = 0xFF000000;
    cMatrix4x4 mView;
    cMatrix4x4 mWorld[kWorldStackSize];

    StageCache mStages[kStageCount];
    bool mDefaultMaterialInUse = false;
    int mSrcBlend = kBlendSrcAlpha;
    int mDstBlend = kBlendInvSrcAlpha;
    int mFillMode = kFillSolid;
    bool mAlphaBlending = true;
    bool mLighting = false;
    int mCurrentStage = 0;
    std::uint32_t mBlendFactorColor = 0;

    bool mFullScreen = false;
    int mBackBufferWidth = 0;
    int mBackBufferHeight = 0;
    std::vector<std::weak_ptr<D3DTexture>> mResetList;
    std::vector<platform::DeviceVertex> mSubmit;
    std::vector<platform::DeviceLineVertex> mLineSubmit;
    CritSect mLock;  // the renderer lock
};

} // namespace Brio
