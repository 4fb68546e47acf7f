#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zemora::devbackend {

// What to publish: the build's name and number, who must update, and the installer's size.
struct UpdateSpec {
    std::string version;
    int buildNumber = 0;
    int minSupportedBuild = 1;
    std::string platform = "windows";
    std::size_t sizeBytes = 1024 * 1024;
};

// The largest installer the stand-in makes; it is held in memory.
inline constexpr std::size_t kMaxUpdateBytes = 256 * 1024 * 1024;

// Why a spec cannot be published; empty when it can.
std::string updateSpecProblem(const UpdateSpec& spec);

struct UpdateRelease {
    UpdateSpec spec;
    std::string fileName;
    std::string sha256;
    std::shared_ptr<const std::string> bytes;

    // The answer of GET /api/app/latest.
    nlohmann::json latestAnswer() const;
};

// The published app update and its installer file, made in memory: the same spec always
// gives the same bytes, so a digest computed once stays right for every download.
class UpdatePublisher {
public:
    // Replaces what was published. The spec must have passed updateSpecProblem.
    UpdateRelease publish(const UpdateSpec& spec);
    void withdraw();
    std::optional<UpdateRelease> current();
    // The installer served under /downloads/<name>; null when no such file is published.
    std::shared_ptr<const std::string> file(std::string_view name);

private:
    std::mutex _mutex;
    std::optional<UpdateRelease> _current;
};

// Deterministic installer bytes: an executable's two-byte signature, then a pseudo-random
// stream seeded by the version and build.
std::string installerBytes(const UpdateSpec& spec);

}  // namespace zemora::devbackend
