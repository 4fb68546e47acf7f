#include "free_plan_claims.h"

namespace zemora::devbackend {

namespace {
constexpr std::chrono::minutes kClaimLifetime{10};
}

FreePlanClaims::Claim FreePlanClaims::issue(std::string_view accountNumber, TimePoint now) {
    Claim claim{_random.hex(16), now + kClaimLifetime};
    std::lock_guard lock(_mutex);
    std::erase_if(_pending, [&](const auto& entry) { return now > entry.second.expiresAt; });
    _pending.emplace(claim.token, Pending{std::string(accountNumber), claim.expiresAt});
    return claim;
}

std::optional<std::string> FreePlanClaims::take(std::string_view token, TimePoint now) {
    std::lock_guard lock(_mutex);
    auto found = _pending.find(token);
    if (found == _pending.end()) {
        return std::nullopt;
    }
    Pending pending = std::move(found->second);
    _pending.erase(found);
    if (now > pending.expiresAt) {
        return std::nullopt;
    }
    return pending.accountNumber;
}

void FreePlanClaims::clear() {
    std::lock_guard lock(_mutex);
    _pending.clear();
}

}  // namespace zemora::devbackend
