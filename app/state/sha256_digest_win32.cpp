/*
 * Computes the digest through CNG: the constructor opens a SHA-256 provider and creates a hash on
 * it, add() feeds that hash and hex() finishes it, with a failed status thrown as an exception by
 * check().
 */
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <array>
#include <stdexcept>
#include <string>

#include "state/sha256_digest.h"

namespace {

constexpr std::size_t kDigestSize = 32;

void check(NTSTATUS status, const char* what) {
    if (!BCRYPT_SUCCESS(status)) {
        throw std::runtime_error(std::string("SHA-256 ") + what + " failed");
    }
}

}  // namespace

struct Sha256Digest::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~State() {
        // The hash is destroyed before the provider it came from; null handles are skipped, so a
        // constructor that throws halfway releases only what it opened.
        if (hash) {
            BCryptDestroyHash(hash);
        }
        if (algorithm) {
            BCryptCloseAlgorithmProvider(algorithm, 0);
        }
    }
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
    check(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0),
          "set-up");
    // With no buffer of ours, CNG keeps the hash object itself.
    check(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0), "set-up");
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::add(std::span<const char> bytes) {
    // BCryptHashData takes at most ULONG bytes at a time.
    constexpr std::size_t kMostAtOnce = 1u << 30;
    while (!bytes.empty()) {
        // A span of 2.5 GiB goes in as 1, 1 and 0.5 GiB; an empty one makes no call.
        const std::size_t now = bytes.size() < kMostAtOnce ? bytes.size() : kMostAtOnce;
        check(
            BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                           static_cast<ULONG>(now), 0),
            "update");
        bytes = bytes.subspan(now);
    }
}

std::string Sha256Digest::hex() {
    // BCryptFinishHash requires a buffer of exactly the digest's length.
    std::array<unsigned char, kDigestSize> digest{};
    check(BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0),
          "finish");
    return sha256HexOf(digest);
}
