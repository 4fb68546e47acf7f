/*
 * Issues e-mail codes and checks them against a time the caller passes in. start stores a request
 * and returns its id and code; verify finds the request by id and either uses it up or takes one
 * try off it. One mutex guards the requests, the send times and the newest code per address. That
 * newest code outlives expiry and a successful verify, and goes only when replaced or on clear.
 */
#include "otp_store.h"

namespace zemora::devbackend {

std::string_view purposeName(OtpPurpose purpose) {
    return purpose == OtpPurpose::linkEmail ? "link-email" : "recovery";
}

OtpStore::Started OtpStore::start(OtpPurpose purpose, std::string_view email,
                                  std::string_view owner, TimePoint now) {
    std::lock_guard lock(mutex_);
    forgetExpiredLocked(now);
    Started started;
    started.resendAfterSec = static_cast<int>(settings_.resendAfter.count());
    started.lifetimeSec = static_cast<int>(settings_.lifetime.count());

    auto key = std::make_pair(purpose, std::string(email));
    if (auto last = lastSent_.find(key); last != lastSent_.end()) {
        auto allowedAt = last->second + settings_.resendAfter;
        // Refusing here, before anything is replaced, keeps the earlier request and its code
        // usable.
        if (now < allowedAt) {
            started.retryAfterSec = static_cast<int>((allowedAt - now).count());
            return started;
        }
    }
    // Recorded even when owner is empty, so a quick repeat for an unknown address is refused just
    // like one for a known address.
    lastSent_[key] = now;

    // Matches on purpose and address alone, so a link request from another account for the same
    // address is dropped too.
    std::erase_if(requests_, [&](const auto& entry) {
        return entry.second.purpose == purpose && entry.second.email == email;
    });
    started.requestId = random_.uuid();
    if (!owner.empty()) {
        started.code = random_.digits(6);
        latestByEmail_[std::string(email)] = {started.code, started.requestId, purpose};
    }
    requests_.emplace(started.requestId,
                      Request{purpose, std::string(email), std::string(owner), started.code,
                              now + settings_.lifetime, settings_.attempts});
    return started;
}

OtpStore::Verified OtpStore::verify(OtpPurpose purpose, std::string_view requestId,
                                    std::string_view code, std::string_view asker, TimePoint now) {
    std::lock_guard lock(mutex_);
    Verified verified;
    auto found = requests_.find(requestId);
    // A request that ran out is forgotten, so an unknown id reads as expired too.
    if (found == requests_.end() || found->second.purpose != purpose ||
        (purpose == OtpPurpose::linkEmail && found->second.owner != asker)) {
        return verified;
    }
    Request& request = found->second;
    if (now > request.expiresAt) {
        requests_.erase(found);
        return verified;
    }
    // A spent request stays stored so that later tries get this outcome, not expired. With 5
    // attempts, the fifth wrong code returns wrongCode with 0 left, and the sixth try is refused
    // even if the code is right.
    if (request.attemptsLeft <= 0) {
        verified.outcome = Outcome::tooManyAttempts;
        return verified;
    }
    // Without the empty check, an empty code would match a request for which no code was sent.
    if (!request.code.empty() && code == request.code) {
        verified.outcome = Outcome::accepted;
        verified.email = request.email;
        verified.owner = request.owner;
        requests_.erase(found);
        return verified;
    }
    --request.attemptsLeft;
    verified.outcome = Outcome::wrongCode;
    verified.attemptsLeft = request.attemptsLeft;
    return verified;
}

std::optional<OtpStore::LatestCode> OtpStore::latestCode(std::string_view email) {
    std::lock_guard lock(mutex_);
    auto found = latestByEmail_.find(email);
    if (found == latestByEmail_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void OtpStore::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    lastSent_.clear();
    latestByEmail_.clear();
}

// The caller must hold mutex_. A request lasts through expiresAt itself, while a send time goes as
// soon as the wait is over, in step with the test in start.
void OtpStore::forgetExpiredLocked(TimePoint now) {
    std::erase_if(requests_, [&](const auto& entry) { return now > entry.second.expiresAt; });
    std::erase_if(lastSent_,
                  [&](const auto& entry) { return now >= entry.second + settings_.resendAfter; });
}

}  // namespace zemora::devbackend
