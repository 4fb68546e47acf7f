/*
 * One mutex-guarded slot passes a used buffer from give() to a later take(), which allocates when
 * the slot is empty.
 */
#include "line_buffer_pool.h"

#include <utility>

namespace zemora {

std::unique_ptr<char[]> LineBufferPool::take() {
    {
        const std::lock_guard lock(mu_);
        if (kept_) {
            // The move leaves kept_ null, so no second caller gets this buffer.
            return std::move(kept_);
        }
    }
    return std::make_unique_for_overwrite<char[]>(bufferSize_);
}

void LineBufferPool::give(std::unique_ptr<char[]> buffer) {
    const std::lock_guard lock(mu_);
    if (!kept_) {
        kept_ = std::move(buffer);
    }
    // Otherwise it is freed.
}

}  // namespace zemora
