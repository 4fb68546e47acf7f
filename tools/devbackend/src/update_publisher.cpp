/*
 * Checks a manifest, turns it into a release with a file name, bytes and digest, and holds at most
 * one release at a time. publish does not check the manifest again, so updateManifestProblem has
 * to run first. The mutex guards the current release, while its bytes are shared through a
 * pointer, so a download under way keeps them after a withdrawal or a new release.
 */
#include "update_publisher.h"

#include <cstdint>

#include "sha256.h"

namespace zemora::devbackend {

std::string updateManifestProblem(const UpdateManifest& manifest) {
    // The version becomes part of the file name in the download address.
    if (manifest.version.empty() || manifest.version.size() > 32) {
        return "version must be 1 to 32 characters";
    }
    // The name must stay a single path segment that needs no escaping: "1.2-beta" passes, "1/2"
    // does not.
    for (char c : manifest.version) {
        bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '.' || c == '-' || c == '_';
        if (!allowed) {
            return "version may hold only letters, digits, '.', '-' and '_'";
        }
    }
    if (manifest.buildNumber < 1) {
        return "build must be a positive integer";
    }
    if (manifest.minSupportedBuild < 1) {
        return "minSupportedBuild must be a positive integer";
    }
    if (manifest.platform.empty()) {
        return "platform must not be empty";
    }
    if (manifest.downloadTime.count() < 0 || manifest.downloadTime > kMaxDownloadTime) {
        return "downloadMs must be from 0 to " + std::to_string(kMaxDownloadTime.count());
    }
    // Only the size that will be used counts: that of the given content, or else sizeBytes.
    // Exactly the limit passes, and so does zero.
    if (manifest.content ? manifest.content->size() > kMaxUpdateBytes
                         : manifest.sizeBytes > kMaxUpdateBytes) {
        return "sizeBytes must be at most " + std::to_string(kMaxUpdateBytes);
    }
    return {};
}

nlohmann::json UpdateRelease::latestAnswer() const {
    // The size comes from the real bytes, so it also holds for given content, where the manifest's
    // sizeBytes is ignored.
    return {{"version", manifest.version},
            {"buildNumber", manifest.buildNumber},
            {"apkPath", "/downloads/" + fileName + (manifest.chunked ? "?chunked=1" : "")},
            {"zsyncPath", nullptr},
            {"sha256", manifest.announcedSha256.value_or(sha256)},
            {"minSupportedBuild", manifest.minSupportedBuild},
            {"sizeBytes", bytes->size()}};
}

UpdateRelease UpdatePublisher::publish(const UpdateManifest& manifest) {
    UpdateRelease release;
    release.manifest = manifest;
    release.fileName =
        "zemora-setup-" + manifest.version + "-" + std::to_string(manifest.buildNumber) + ".exe";
    // Bytes and digest are made before the lock is taken, so a large file does not hold up
    // requests for the current release.
    auto bytes = std::make_shared<const std::string>(manifest.content ? *manifest.content
                                                                      : installerBytes(manifest));
    release.sha256 = sha256Hex(*bytes);
    release.bytes = std::move(bytes);
    std::lock_guard lock(mutex_);
    current_ = release;
    return release;
}

void UpdatePublisher::withdraw() {
    std::lock_guard lock(mutex_);
    current_.reset();
}

std::optional<UpdateRelease> UpdatePublisher::current() {
    std::lock_guard lock(mutex_);
    return current_;
}

std::shared_ptr<const std::string> UpdatePublisher::file(std::string_view name) {
    std::lock_guard lock(mutex_);
    // Only the current release's exact name matches; an earlier file name stops working once
    // another replaces it.
    if (!current_ || current_->fileName != name) {
        return nullptr;
    }
    return current_->bytes;
}

std::string installerBytes(const UpdateManifest& manifest) {
    std::string bytes(manifest.sizeBytes, '\0');
    // FNV-1a over the version, mixed with the build: stable across runs and builds.
    std::uint64_t state = 0xCBF29CE484222325ULL;
    for (char c : manifest.version) {
        state = (state ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
    // The build goes into the seed too, so one version published under two build numbers gives
    // different bytes.
    state ^= static_cast<std::uint64_t>(manifest.buildNumber) * 0x9E3779B97F4A7C15ULL;
    // Xorshift never leaves zero, which would make each byte zero, so a zero seed is replaced.
    if (state == 0) {
        state = 0x2545F4914F6CDD1DULL;
    }
    for (auto& byte : bytes) {
        // xorshift64: cheap, and the same seed always gives the same stream.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state >> 56);
    }
    const char signature[] = {'M', 'Z'};
    // Written over the stream, so the size stays as asked: a one-byte file holds just 'M' and an
    // empty one stays empty.
    for (std::size_t i = 0; i < bytes.size() && i < sizeof signature; ++i) {
        bytes[i] = signature[i];
    }
    return bytes;
}

}  // namespace zemora::devbackend
