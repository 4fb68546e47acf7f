#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zemora::devbackend {

// What to publish: the build's name and number, who must update, and the installer's size.
struct UpdateManifest {
    std::string version;
    int buildNumber = 0;
    int minSupportedBuild = 1;
    std::string platform = "windows";
    std::size_t sizeBytes = 1024 * 1024;
    // The installer's bytes as given (a small script whose exit code a test chooses, say) in
    // place of generated ones; `sizeBytes` is then ignored.
    std::optional<std::string> content;
    // The digest announced in place of the file's real one: a client must refuse the file.
    std::optional<std::string> announcedSha256;
    // The download address asks for the file without a length (?chunked=1).
    bool chunked = false;
    // Each download is spread evenly over about this long, so that its progress can be
    // watched; zero sends it as fast as the connection goes.
    std::chrono::milliseconds downloadTime{0};
};

// The longest a download may be spread over.
inline constexpr std::chrono::milliseconds kMaxDownloadTime{60000};

// The largest installer the stand-in makes; it is held in memory.
inline constexpr std::size_t kMaxUpdateBytes = 256 * 1024 * 1024;

// Why a manifest cannot be published; empty when it can.
std::string updateManifestProblem(const UpdateManifest& manifest);

struct UpdateRelease {
    UpdateManifest manifest;
    std::string fileName;
    // The file's real digest; the announced one may differ (UpdateManifest::announcedSha256).
    std::string sha256;
    std::shared_ptr<const std::string> bytes;

    // The answer of GET /api/app/latest.
    nlohmann::json latestAnswer() const;
};

// The published app update and its installer file, made in memory: the same manifest always
// gives the same bytes, so a digest computed once stays right for every download.
class UpdatePublisher {
public:
    // Replaces what was published. The manifest must have passed updateManifestProblem.
    UpdateRelease publish(const UpdateManifest& manifest);
    void withdraw();
    std::optional<UpdateRelease> current();
    // The installer served under /downloads/<name>; null when no such file is published.
    std::shared_ptr<const std::string> file(std::string_view name);

private:
    std::mutex mutex_;
    std::optional<UpdateRelease> current_;
};

// Deterministic installer bytes: an executable's two-byte signature, then a pseudo-random
// stream seeded by the version and build.
std::string installerBytes(const UpdateManifest& manifest);

}  // namespace zemora::devbackend
