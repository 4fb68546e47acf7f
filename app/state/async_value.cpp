/*
 * Decides for every async value whether a failure is retried and after what wait.
 */
#include "state/async_value.h"

#include <algorithm>

#include "core/failure_text.h"

std::chrono::milliseconds AsyncValueBase::retryDelay(int retry) {
    std::chrono::milliseconds delay = firstRetryDelay;
    // Retry 3 doubles 200 ms three times to 1600; stopping at the cap keeps a large `retry` from
    // overflowing.
    for (int i = 0; i < retry && delay < maxRetryDelay; ++i) {
        delay *= 2;
    }
    return std::min(delay, maxRetryDelay);
}

bool AsyncValueBase::worthRetrying(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::logic_error&) {
        return false;
    } catch (...) {
        return true;
    }
}

QString AsyncValueBase::errorText() const {
    return error_ ? failureText(error_) : QString();
}
