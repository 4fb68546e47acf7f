/*
 * Keeps claim tokens in memory, each mapped to an account and an expiry time, with one mutex
 * guarding the map. Expired entries are swept when the next claim is issued.
 */
#include "free_plan_claims.h"

namespace zemora::devbackend {

namespace {
constexpr std::chrono::minutes kClaimLifetime{10};
}

FreePlanClaims::Claim FreePlanClaims::issue(std::string_view accountNumber, TimePoint now) {
    Claim claim{random_.hex(16), now + kClaimLifetime};
    std::lock_guard lock(mutex_);
    std::erase_if(pending_, [&](const auto& entry) { return now > entry.second.expiresAt; });
    pending_.emplace(claim.token, Pending{std::string(accountNumber), claim.expiresAt});
    return claim;
}

std::optional<std::string> FreePlanClaims::take(std::string_view token, TimePoint now) {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(token);
    if (found == pending_.end()) {
        return std::nullopt;
    }
    // Moved out and erased before the expiry check, so a late token is used up too. A token still
    // works at exactly expiresAt.
    Pending pending = std::move(found->second);
    pending_.erase(found);
    if (now > pending.expiresAt) {
        return std::nullopt;
    }
    return pending.accountNumber;
}

void FreePlanClaims::clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
}

}  // namespace zemora::devbackend
