/*
 * Applies two materials on consecutive texture stages, then sets filters, blending and operations
 * on the second one's first stage.
 */
#include "Renderer/Renderer/DirectX/D3DCombiner.h"

#include "Renderer/Renderer/DirectX/D3D9Renderer.h"

namespace Brio {

bool D3DCombiner::Apply(int stage)
{
    if (!mRenderer) return false;
    if (mFirst) mFirst->Apply(stage);
    // With stage 0 and a first material of one stage, the second starts at 1; without a first, at
    // 0.
    const int secondStage = stage + (mFirst ? mFirst->GetStageCount() : 0);
    if (mSecond) mSecond->Apply(secondStage);
    mRenderer->SetTextureStage(secondStage);
    mRenderer->SetMinFilter(kFilterLinear);
    mRenderer->SetMagFilter(kFilterLinear);
    mRenderer->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    mRenderer->SetColorOp(mColorOp);
    static const int kAlphaOp[3] = {kOpSelectArg1, kOpSelectArg2, kOpModulate};
    mRenderer->SetAlphaOp(mMode >= 0 && mMode <= 2 ? kAlphaOp[mMode] : kOpModulate);
    return true;
}

} // namespace Brio
