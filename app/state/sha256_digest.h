#pragma once

#include <memory>
#include <span>
#include <string>

// The SHA-256 digest of a stream of bytes, fed in pieces. Plain C++ with one source per
// platform, each handing the work to the system's own cryptography: OpenSSL's libcrypto on
// POSIX, CNG (BCrypt) on Windows. Both use the processor's SHA instructions where it has them,
// which makes the check of a 100 MB installer several times faster than a portable C
// implementation. Failures of the library throw std::runtime_error.
class Sha256Digest {
public:
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void add(std::span<const char> bytes);
    // The digest of everything added, in lower-case hexadecimal. Ends the digest: add() and
    // hex() are not called again.
    std::string hex();

private:
    // The library's running state; each source defines it.
    struct State;
    std::unique_ptr<State> state_;
};

// Lower-case hexadecimal of raw digest bytes.
std::string sha256HexOf(std::span<const unsigned char> digest);
