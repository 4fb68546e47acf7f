/*
 * Keeps one optional JSON value behind a mutex and copies it into a given configuration, replacing
 * any "fake" there.
 */
#include "tunnel_fake.h"

#include <utility>

namespace zemora::devbackend {

void TunnelFake::set(std::optional<nlohmann::json> fake) {
    std::lock_guard lock(mutex_);
    fake_ = std::move(fake);
}

void TunnelFake::applyTo(nlohmann::json& config) const {
    std::lock_guard lock(mutex_);
    if (fake_) {
        config["fake"] = *fake_;
    }
}

}  // namespace zemora::devbackend
