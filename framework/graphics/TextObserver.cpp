/*
 * Keeps one process-wide observer pointer; the release store pairs with the acquire load, so a
 * drawing thread sees the observer fully set up.
 */
#include "framework/graphics/TextObserver.h"

#include <atomic>

namespace Brio {

namespace {

std::atomic<ITextObserver*> gObserver{nullptr};

} // namespace

void SetTextObserver(ITextObserver* observer)
{
    gObserver.store(observer, std::memory_order_release);
}

namespace detail {

ITextObserver* TextObserver()
{
    return gObserver.load(std::memory_order_acquire);
}

} // namespace detail

} // namespace Brio
