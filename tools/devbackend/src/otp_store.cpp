#include "otp_store.h"

namespace zemora::devbackend {

std::string_view purposeName(OtpPurpose purpose) {
    return purpose == OtpPurpose::linkEmail ? "link-email" : "recovery";
}

OtpStore::Started OtpStore::start(OtpPurpose purpose, std::string_view email,
                                  std::string_view owner, TimePoint now) {
    std::lock_guard lock(_mutex);
    forgetExpiredLocked(now);
    Started started;
    started.resendAfterSec = static_cast<int>(_settings.resendAfter.count());
    started.lifetimeSec = static_cast<int>(_settings.lifetime.count());

    auto key = std::make_pair(purpose, std::string(email));
    if (auto last = _lastSent.find(key); last != _lastSent.end()) {
        auto allowedAt = last->second + _settings.resendAfter;
        if (now < allowedAt) {
            started.retryAfterSec = static_cast<int>((allowedAt - now).count());
            return started;
        }
    }
    _lastSent[key] = now;

    std::erase_if(_requests, [&](const auto& entry) {
        return entry.second.purpose == purpose && entry.second.email == email;
    });
    started.requestId = _random.uuid();
    if (!owner.empty()) {
        started.code = _random.digits(6);
        _latestByEmail[std::string(email)] = {started.code, started.requestId, purpose};
    }
    _requests.emplace(started.requestId,
                      Request{purpose, std::string(email), std::string(owner), started.code,
                              now + _settings.lifetime, _settings.attempts});
    return started;
}

OtpStore::Verified OtpStore::verify(OtpPurpose purpose, std::string_view requestId,
                                    std::string_view code, std::string_view asker, TimePoint now) {
    std::lock_guard lock(_mutex);
    Verified verified;
    auto found = _requests.find(requestId);
    // A request that ran out is forgotten, so an unknown id reads as expired too.
    if (found == _requests.end() || found->second.purpose != purpose ||
        (purpose == OtpPurpose::linkEmail && found->second.owner != asker)) {
        return verified;
    }
    Request& request = found->second;
    if (now > request.expiresAt) {
        _requests.erase(found);
        return verified;
    }
    if (request.attemptsLeft <= 0) {
        verified.outcome = Outcome::tooManyAttempts;
        return verified;
    }
    if (!request.code.empty() && code == request.code) {
        verified.outcome = Outcome::accepted;
        verified.email = request.email;
        verified.owner = request.owner;
        _requests.erase(found);
        return verified;
    }
    --request.attemptsLeft;
    verified.outcome = Outcome::wrongCode;
    verified.attemptsLeft = request.attemptsLeft;
    return verified;
}

std::optional<OtpStore::LatestCode> OtpStore::latestCode(std::string_view email) {
    std::lock_guard lock(_mutex);
    auto found = _latestByEmail.find(email);
    if (found == _latestByEmail.end()) {
        return std::nullopt;
    }
    return found->second;
}

void OtpStore::clear() {
    std::lock_guard lock(_mutex);
    _requests.clear();
    _lastSent.clear();
    _latestByEmail.clear();
}

void OtpStore::forgetExpiredLocked(TimePoint now) {
    std::erase_if(_requests, [&](const auto& entry) { return now > entry.second.expiresAt; });
    std::erase_if(_lastSent,
                  [&](const auto& entry) { return now >= entry.second + _settings.resendAfter; });
}

}  // namespace zemora::devbackend
