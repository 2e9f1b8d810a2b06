/*
 * Draws through a platform render device and mirrors the states it sets, so that a setter can
 * compare a new value with the stored one and skip the device call. Init makes the device, puts
 * the mirror to its defaults and sends it whole. BeginFrame takes the renderer lock, aims at the
 * back buffer or a render target and clears it; EndFrame closes the scene, presents if it was the
 * back buffer, and unlocks. A reset loses device states and render targets, so ResetDevice
 * rebuilds the targets and replays the mirror. Most calls return early while there is no device.
 */
#include "Renderer/Renderer/DirectX/D3D9Renderer.h"

#include "Renderer/Renderer/DirectX/D3DCombiner.h"
#include "Renderer/Renderer/DirectX/D3DImage.h"
#include "Renderer/Renderer/DirectX/D3DTexture.h"
#include "framework/core/OsWinData.h"

#include <algorithm>
#include <mutex>

namespace Brio {

namespace {

// Guards gFactory, which is shared by all renderers and may be replaced on one thread while
// another runs Init.
std::mutex gFactoryMutex;
D3D9Renderer::DeviceFactory gFactory;

// Flattens row by row: m01 lands in out[1], m10 in out[4] and m33 in out[15].
void ToArray(const cMatrix4x4& m, float out[16])
{
    const float values[16] = {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13,
                              m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33};
    std::copy(values, values + 16, out);
}

} // namespace

// The new factory counts from the next Init on; devices already made are untouched. Setting an
// empty one brings back the window path in Init.
void D3D9Renderer::SetDeviceFactory(DeviceFactory factory)
{
    std::lock_guard<std::mutex> guard(gFactoryMutex);
    gFactory = std::move(factory);
}

D3D9Renderer::D3D9Renderer()
{
    mScale.x = 1.0f;
    mScale.y = 1.0f;
}

D3D9Renderer::~D3D9Renderer()
{
    ReleaseDevice();
}

// --- device -----------------------------------------------------------------------------------

bool D3D9Renderer::Init(OsData* data, int width, int height)
{
    // A second Init is refused until ReleaseDevice has run, so a live device is never replaced
    // under its textures.
    if (mDevice) return false;
    // The factory is copied under the mutex and called after it is released. A factory that itself
    // calls SetDeviceFactory would otherwise lock a non-recursive mutex twice.
    DeviceFactory factory;
    {
        std::lock_guard<std::mutex> guard(gFactoryMutex);
        factory = gFactory;
    }
    std::unique_ptr<platform::RenderDevice> device;
    if (factory) {
        // A set factory has the last word: if it returns null, the window is not tried instead.
        device = factory(data, width, height);
    } else if (auto* win = dynamic_cast<OsWinData*>(data); win && win->window) {
        device = platform::CreateRenderDevice(*win->window);
    }
    // No member has changed yet, so a failed Init leaves the renderer as it was and can be
    // repeated.
    if (!device) return false;
    mDevice = std::move(device);
    // Only the lifetime of this object matters, not the int in it: weak pointers from
    // GetDeviceToken expire when it is reset.
    mDeviceToken = std::make_shared<int>(0);
    mVSync = false;
    mFullScreen = false;
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    mAppWidth = width;
    mAppHeight = height;

    mViewportX = mViewportY = 0;
    mViewportWidth = width;
    mViewportHeight = height;
    mDevice->SetViewport(0, 0, width, height);
    UpdateOrtho(width, height);
    SetProjection(mOrtho);
    // The stack index goes back to 0 first, because SetWorld writes into the current top entry.
    mWorldTop = 0;
    SetWorld(cMatrix4x4());
    SetView(cMatrix4x4());
    // The defaults must be pushed in full here. The setters skip a value equal to the cached one,
    // so a default would otherwise never reach the new device.
    ResetStateCache();
    ReapplyStates();
    return true;
}

// Returns false when there was nothing to release, which also lets the destructor call it at any
// time. The token expires before the device is destroyed, so whoever checks it never sees a live
// token for a dead device.
bool D3D9Renderer::ReleaseDevice()
{
    if (!mDevice) return false;
    mDeviceToken.reset();  // textures made on this device forget it
    mResetList.clear();
    mRenderTarget = nullptr;
    mDevice.reset();
    return true;
}

// Changes the cache alone; the device follows only when ReapplyStates runs. The default material
// is marked as in use because ReapplyStates sets it.
void D3D9Renderer::ResetStateCache()
{
    for (StageCache& stage : mStages) stage = StageCache();
    mLighting = false;
    mCurrentStage = 0;
    mBlendFactorColor = 0;
    mAlphaBlending = true;
    mDefaultMaterialInUse = true;
    mSrcBlend = kBlendSrcAlpha;
    mDstBlend = kBlendInvSrcAlpha;
    mFillMode = kFillSolid;
}

// Sends every cached value without comparing, for moments when the device may no longer match the
// cache. It addresses stages by index, so mCurrentStage stays as it was. Matrices and viewport are
// not part of it.
void D3D9Renderer::ReapplyStates()
{
    if (!mDevice) return;
    using platform::StageState;
    for (int i = 0; i < kStageCount; ++i) {
        const StageCache& s = mStages[i];
        mDevice->SetStageState(i, StageState::MagFilter, s.magFilter);
        mDevice->SetStageState(i, StageState::MinFilter, s.minFilter);
        mDevice->SetStageState(i, StageState::AddressU, s.addressU);
        mDevice->SetStageState(i, StageState::AddressV, s.addressV);
        mDevice->SetStageState(i, StageState::TexCoordIndex, s.texCoordIndex);
        mDevice->SetStageState(i, StageState::ColorOp, s.colorOp);
        mDevice->SetStageState(i, StageState::AlphaOp, s.alphaOp);
        mDevice->SetStageTexture(i, s.texture);
    }
    mDevice->SetDefaultMaterial();
    mDevice->SetRenderState(platform::RenderState::SrcBlend, static_cast<std::uint32_t>(mSrcBlend));
    mDevice->SetRenderState(platform::RenderState::DstBlend, static_cast<std::uint32_t>(mDstBlend));
    mDevice->SetRenderState(platform::RenderState::FillMode, static_cast<std::uint32_t>(mFillMode));
    mDevice->SetRenderState(platform::RenderState::BlendConstant, mBlendFactorColor);
    mDevice->SetRenderState(platform::RenderState::BlendEnable, mAlphaBlending);
    mDevice->SetRenderState(platform::RenderState::Lighting, mLighting);
}

int D3D9Renderer::GetMaxTextureSize() const
{
    return mDevice ? mDevice->GetCaps().maxTextureSize : 0;
}

bool D3D9Renderer::IsNonPow2Supported() const
{
    return mDevice && mDevice->GetCaps().nonPow2;
}

void D3D9Renderer::SetViewport(int x, int y, int width, int height)
{
    if (!mDevice) return;
    // Remembered as the back buffer's viewport: BeginFrame restores it after frames that drew into
    // a render target.
    mViewportX = x;
    mViewportY = y;
    mViewportWidth = width;
    mViewportHeight = height;
    mDevice->SetViewport(x, y, width, height);
    UpdateOrtho(width, height);
    SetProjection(mProjection);
}

void D3D9Renderer::SetDisplayMode(bool fullScreen, int width, int height)
{
    // The window layer sizes the window; the device follows its output size.
    mFullScreen = fullScreen;
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    ResetDevice();
}

void D3D9Renderer::SetVSync(bool on)
{
    mVSync = on;
    if (mDevice) mDevice->SetVSync(on);
    ResetDevice();
}

// No device call is needed: DrawTriangleList and DrawLineList multiply x and y by the scale as
// they copy vertices, so it counts from the next draw. DrawLineList3D ignores it.
void D3D9Renderer::SetScale(float sx, float sy)
{
    mScale.x = sx;
    mScale.y = sy;
}

// --- frames -----------------------------------------------------------------------------------

bool D3D9Renderer::BeginFrame()
{
    // Returns before taking the lock, which pairs with EndFrame returning before unlocking when
    // there is no device.
    if (!mDevice) return false;
    mLock.Lock();  // held until EndFrame, also when the frame cannot begin
    mInFrame = true;
    int x = mViewportX, y = mViewportY, w = mViewportWidth, h = mViewportHeight;
    bool begun;
    if (mRenderTarget) {
        D3DFrameBuffer* frameBuffer = mRenderTarget->GetFrameBuffer();
        begun = frameBuffer && frameBuffer->Begin();
        // A target frame covers the image's own size from the corner, while its texture may be
        // larger. The viewport members are not overwritten, so the next back-buffer frame finds
        // them intact.
        x = y = 0;
        w = mRenderTarget->GetWidth();
        h = mRenderTarget->GetHeight();
    } else {
        begun = mDevice->BeginScene();
    }
    if (!begun) return false;
    mDevice->SetViewport(x, y, w, h);
    UpdateOrtho(w, h);
    SetProjection(mProjection);
    Clear();
    // The first frame that begins after SetRenderTarget sends the whole cache once. If the frame
    // could not begin, the return above keeps the flag set for the next try.
    if (mTargetChanged) {
        ReapplyStates();
        mTargetChanged = false;
    }
    return true;
}

bool D3D9Renderer::EndFrame()
{
    if (!mDevice) return false;
    // Read once before the scene ends; this one value decides both whether to present and whether
    // to reset. Every exit below clears mInFrame and unlocks.
    const platform::DeviceStatus status = mDevice->GetStatus();
    if (!mRenderTarget) {
        if (!mDevice->EndScene()) {
            mInFrame = false;
            mLock.Unlock();
            return false;
        }
        // Only back-buffer frames are presented, and only when the device reported Ok.
        if (status == platform::DeviceStatus::Ok) mDevice->Present();
    } else {
        D3DFrameBuffer* frameBuffer = mRenderTarget->GetFrameBuffer();
        if (!frameBuffer || !frameBuffer->End()) {
            mInFrame = false;
            mLock.Unlock();
            return false;
        }
    }
    mInFrame = false;
    mLock.Unlock();
    // Comes after the unlock because ResetDevice takes the renderer lock itself.
    if (status == platform::DeviceStatus::NeedsReset) ResetDevice();
    return true;
}

bool D3D9Renderer::RepeatFrame()
{
    // Refused between BeginFrame and EndFrame, when a new picture is still being drawn.
    if (!mDevice || mInFrame) return false;
    RendererLock lock(this);
    return mDevice->GetStatus() == platform::DeviceStatus::Ok && mDevice->RepeatFrame();
}

void D3D9Renderer::Clear()
{
    if (mDevice) mDevice->Clear(mClearColor);
}

// Null selects the back buffer. An image of another kind or without a texture is refused and the
// old target stays. The pointer is not owned, so the image must outlive its use as target. Change
// it between frames only: EndFrame closes whichever target is set at that moment, which must be
// the one BeginFrame opened.
bool D3D9Renderer::SetRenderTarget(Image* image)
{
    D3DImage* target = dynamic_cast<D3DImage*>(image);
    if (image && (!target || !target->HasTexture())) return false;
    mRenderTarget = target;
    mTargetChanged = true;
    return true;
}

void D3D9Renderer::ResetDevice()
{
    if (!mDevice) return;
    RendererLock lock(this);
    // Strong references keep the released targets alive until they are rebuilt after the reset.
    std::vector<std::shared_ptr<D3DTexture>> targets;
    for (auto it = mResetList.begin(); it != mResetList.end();) {
        if (std::shared_ptr<D3DTexture> texture = it->lock()) {
            // Only targets that were really created let go of their device side here; the others
            // stay listed but need no rebuilding. Entries whose texture has died are dropped on
            // the way.
            if (texture->IsCreatedTarget()) {
                texture->ReleaseDevice();
                targets.push_back(texture);
            }
            ++it;
        } else {
            it = mResetList.erase(it);
        }
    }
    mDevice->Reset();
    // Cleared before the cache is replayed, so that ReapplyStates cannot bind a device texture
    // from before the reset. Users must set their textures again.
    for (StageCache& stage : mStages) stage.texture = nullptr;
    for (const std::shared_ptr<D3DTexture>& texture : targets) texture->RecreateRenderTarget();
    // The device keeps no states across a reset: send the cache again.
    ReapplyStates();
}

// Removes the first entry that is expired or already this texture, then appends it. Using up a
// dead entry this way keeps the list from growing with every texture made.
void D3D9Renderer::AddToResetList(const std::shared_ptr<D3DTexture>& texture)
{
    const auto match = std::find_if(mResetList.begin(), mResetList.end(), [&](const std::weak_ptr<D3DTexture>& w) {
        return w.expired() || w.lock() == texture;
    });
    if (match != mResetList.end()) mResetList.erase(match);
    mResetList.push_back(texture);
}

// Expired entries match too, since a texture that is already in its destructor can no longer be
// locked and compared.
void D3D9Renderer::RemoveFromResetList(const D3DTexture* texture)
{
    const auto match = std::find_if(mResetList.begin(), mResetList.end(), [&](const std::weak_ptr<D3DTexture>& w) {
        return w.expired() || w.lock().get() == texture;
    });
    if (match != mResetList.end()) mResetList.erase(match);
}

// Must run before the texture is destroyed. The cache compares raw addresses, so a new texture at
// the same address would look already bound and be skipped. The texture may sit on several stages,
// so the search does not stop at the first.
void D3D9Renderer::ForgetDeviceTexture(platform::DeviceTexture* texture)
{
    if (!texture) return;
    for (int i = 0; i < kStageCount; ++i)
        if (mStages[i].texture == texture) {
            mStages[i].texture = nullptr;
            if (mDevice) mDevice->SetStageTexture(i, nullptr);
        }
}

// --- states -----------------------------------------------------------------------------------

void D3D9Renderer::ResetMaterial()
{
    if (!mDevice || mDefaultMaterialInUse) return;
    mDevice->SetDefaultMaterial();
    mDefaultMaterialInUse = true;
}

void D3D9Renderer::SetBlendFactor(std::uint32_t color)
{
    // Without a device nothing is stored either, so GetBlendFactor goes on returning the old
    // color.
    if (!mDevice || mBlendFactorColor == color) return;
    mBlendFactorColor = color;
    mDevice->SetRenderState(platform::RenderState::BlendConstant, color);
}

void D3D9Renderer::SetLighting(bool on)
{
    if (!mDevice || mLighting == on) return;
    mLighting = on;
    mDevice->SetRenderState(platform::RenderState::Lighting, on);
}

void D3D9Renderer::SetAlphaBlending(bool on)
{
    if (!mDevice || mAlphaBlending == on) return;
    mAlphaBlending = on;
    mDevice->SetRenderState(platform::RenderState::BlendEnable, on);
}

void D3D9Renderer::SetBlendFunc(int source, int destination)
{
    // Both factors are checked before either is applied, so a bad pair changes nothing. After that
    // each is compared alone: a change of destination only costs one device call.
    if (!mDevice || source < 0 || destination < 0 || source > kBlendInvFactor || destination > kBlendInvFactor)
        return;
    if (mSrcBlend != source) {
        mSrcBlend = source;
        mDevice->SetRenderState(platform::RenderState::SrcBlend, static_cast<std::uint32_t>(source));
    }
    if (mDstBlend != destination) {
        mDstBlend = destination;
        mDevice->SetRenderState(platform::RenderState::DstBlend, static_cast<std::uint32_t>(destination));
    }
}

void D3D9Renderer::GetBlendFunc(int& source, int& destination) const
{
    source = mSrcBlend;
    destination = mDstBlend;
}

void D3D9Renderer::SetFillMode(int mode)
{
    if (!mDevice || mode < kFillPoint || mode > kFillSolid || mFillMode == mode) return;
    mFillMode = mode;
    mDevice->SetRenderState(platform::RenderState::FillMode, static_cast<std::uint32_t>(mode));
}

// Only selects the stage that the later per-stage setters work on. An index outside 0 to 7 returns
// false and keeps the previous selection, so callers should test the result before they set
// anything.
bool D3D9Renderer::SetTextureStage(int stage)
{
    if (stage < 0 || stage >= kStageCount) return false;
    mCurrentStage = stage;
    return true;
}

// The cached reference must belong to mStages[mCurrentStage], because the device call goes to that
// stage.
void D3D9Renderer::SetStageState(platform::StageState state, int& cached, int value)
{
    if (!mDevice || cached == value) return;
    cached = value;
    mDevice->SetStageState(mCurrentStage, state, value);
}

void D3D9Renderer::SetMinFilter(int filter)
{
    SetStageState(platform::StageState::MinFilter, mStages[mCurrentStage].minFilter, filter);
}

void D3D9Renderer::SetMagFilter(int filter)
{
    SetStageState(platform::StageState::MagFilter, mStages[mCurrentStage].magFilter, filter);
}

void D3D9Renderer::SetAddressU(int mode)
{
    SetStageState(platform::StageState::AddressU, mStages[mCurrentStage].addressU, mode);
}

void D3D9Renderer::SetAddressV(int mode)
{
    SetStageState(platform::StageState::AddressV, mStages[mCurrentStage].addressV, mode);
}

void D3D9Renderer::SetColorOp(int op)
{
    if (!mDevice) return;
    if (op > kOpSelectArg2) {  // out of range: the cache takes it, the device does not
        // Since the stored value now differs from every valid op, the next valid one is sent even
        // if the device still holds it.
        mStages[mCurrentStage].colorOp = op;
        return;
    }
    SetStageState(platform::StageState::ColorOp, mStages[mCurrentStage].colorOp, op);
}

void D3D9Renderer::SetAlphaOp(int op)
{
    if (!mDevice) return;
    if (op > kOpSelectArg2) {
        mStages[mCurrentStage].alphaOp = op;
        return;
    }
    SetStageState(platform::StageState::AlphaOp, mStages[mCurrentStage].alphaOp, op);
}

void D3D9Renderer::SetTexCoordIndex(int index)
{
    SetStageState(platform::StageState::TexCoordIndex, mStages[mCurrentStage].texCoordIndex, index);
}

// The pointer is kept without ownership; ForgetDeviceTexture is what takes it out before the
// texture goes.
void D3D9Renderer::SetStageTexture(platform::DeviceTexture* texture)
{
    if (!mDevice || mStages[mCurrentStage].texture == texture) return;
    mStages[mCurrentStage].texture = texture;
    mDevice->SetStageTexture(mCurrentStage, texture);
}

void D3D9Renderer::SetTexture(Image* image)
{
    if (!mDevice) return;
    platform::DeviceTexture* deviceTexture = nullptr;
    if (image) {
        // An image without a texture, or with one that is not a D3DTexture, leaves the null
        // pointer and so unbinds the stage.
        if (std::shared_ptr<ImageTexture> texture = image->GetTexture())
            if (auto* d3d = dynamic_cast<D3DTexture*>(texture.get())) deviceTexture = d3d->GetDeviceTexture();
    }
    // Address modes are touched only when the binding changes, so modes set by hand survive
    // setting the same texture again.
    if (mStages[mCurrentStage].texture == deviceTexture) return;
    if (image) {
        const int mode = image->GetWrapAllowed() ? kAddressWrap : kAddressClamp;
        SetAddressU(mode);
        SetAddressV(mode);
    }
    SetStageTexture(deviceTexture);
}

// Writes to the stages directly instead of through SetStageTexture, which would need mCurrentStage
// changed. A negative first stage counts as 0.
void D3D9Renderer::UnbindTextures(int firstStage)
{
    if (!mDevice) return;
    for (int i = std::max(firstStage, 0); i < kStageCount; ++i)
        if (mStages[i].texture) {
            mStages[i].texture = nullptr;
            mDevice->SetStageTexture(i, nullptr);
        }
}

// --- matrices ---------------------------------------------------------------------------------

void D3D9Renderer::SendTransform(platform::TransformKind kind, const cMatrix4x4& matrix)
{
    float m[16];
    ToArray(matrix, m);
    mDevice->SetTransform(kind, m);
}

void D3D9Renderer::SetProjection(const cMatrix4x4& matrix)
{
    if (!mDevice) return;
    RendererCommon::SetProjection(matrix);
    SendTransform(platform::TransformKind::Projection, matrix);
}

void D3D9Renderer::SetView(const cMatrix4x4& matrix)
{
    if (!mDevice) return;
    mView = matrix;
    SendTransform(platform::TransformKind::View, matrix);
}

// Replaces the top entry only; the entries below wait for PopWorld.
void D3D9Renderer::SetWorld(const cMatrix4x4& matrix)
{
    if (!mDevice) return;
    mWorld[mWorldTop] = matrix;
    SendTransform(platform::TransformKind::World, matrix);
}

// Duplicates the top entry. Nothing is sent, as the matrix in effect stays the same until
// SetWorld.
void D3D9Renderer::PushWorld()
{
    // The top index can reach 63: at 62 a push still works, at 63 it is ignored.
    if (mWorldTop > kWorldStackSize - 2) return;
    mWorld[mWorldTop + 1] = mWorld[mWorldTop];
    ++mWorldTop;
}

void D3D9Renderer::PopWorld()
{
    // The bottom entry cannot be popped, so there is always a current world matrix.
    if (!mDevice || mWorldTop == 0) return;
    --mWorldTop;
    SendTransform(platform::TransformKind::World, mWorld[mWorldTop]);
}

// --- factories --------------------------------------------------------------------------------

std::shared_ptr<Image> D3D9Renderer::CreateImage()
{
    return std::make_shared<D3DImage>(this);
}

// The combiner keeps a plain pointer to this renderer, which must therefore outlive it.
std::shared_ptr<Combiner> D3D9Renderer::CreateCombiner()
{
    return std::make_shared<D3DCombiner>(this);
}

// --- submission -------------------------------------------------------------------------------

void D3D9Renderer::DrawTriangleList(const TexturedVertex* vertices, int count)
{
    if (!mDevice || count <= 0) return;
    // The buffer is a member so that its memory is reused from draw to draw.
    mSubmit.resize(static_cast<std::size_t>(count));
    const float sx = mScale.x, sy = mScale.y;
    for (int i = 0; i < count; ++i) {
        const TexturedVertex& in = vertices[i];
        mSubmit[static_cast<std::size_t>(i)] = platform::DeviceVertex{in.x * sx, in.y * sy, in.z, in.color, in.u, in.v};
    }
    // Only whole triangles are drawn: 8 vertices give 8 - 2 = 6, and 2 vertices give 0.
    mDevice->DrawTriangles(mSubmit.data(), count - count % 3);
}

void D3D9Renderer::DrawLineList(const LineVertex* vertices, int count)
{
    if (!mDevice || count <= 0) return;
    // Lines carry no texture coordinates, so all stages are unbound first. They stay unbound
    // afterwards.
    UnbindTextures(0);
    mLineSubmit.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        mLineSubmit[static_cast<std::size_t>(i)] =
            platform::DeviceLineVertex{vertices[i].x * mScale.x, vertices[i].y * mScale.y, vertices[i].z, vertices[i].color};
    // An odd last vertex has no partner and is dropped: 5 vertices draw 2 lines.
    mDevice->DrawLines(mLineSubmit.data(), count - count % 2);
}

// Works like DrawLineList but leaves out mScale, so the positions reach the device unchanged.
void D3D9Renderer::DrawLineList3D(const LineVertex* vertices, int count)
{
    if (!mDevice || count <= 0) return;
    UnbindTextures(0);
    mLineSubmit.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        mLineSubmit[static_cast<std::size_t>(i)] =
            platform::DeviceLineVertex{vertices[i].x, vertices[i].y, vertices[i].z, vertices[i].color};
    mDevice->DrawLines(mLineSubmit.data(), count - count % 2);
}

} // namespace Brio
