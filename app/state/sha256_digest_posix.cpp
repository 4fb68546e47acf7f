/*
 * Passes the bytes through an OpenSSL EVP context: initialised in the constructor, updated by
 * add() and finalised by hex(), where a result other than 1 becomes an exception.
 */
#include <openssl/evp.h>

#include <stdexcept>

#include "state/sha256_digest.h"

struct Sha256Digest::State {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    // If the constructor throws after this allocation, state_ is already a built member, so the
    // context is still freed.
    std::unique_ptr<EVP_MD_CTX, Free> context{EVP_MD_CTX_new()};
};

Sha256Digest::Sha256Digest() : state_(std::make_unique<State>()) {
    if (!state_->context || EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
}

Sha256Digest::~Sha256Digest() = default;

void Sha256Digest::add(std::span<const char> bytes) {
    if (EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
}

std::string Sha256Digest::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(state_->context.get(), digest, &size) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return sha256HexOf(std::span<const unsigned char>(digest, size));
}
