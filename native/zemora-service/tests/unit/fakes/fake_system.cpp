/*
 * Supplies a tunnel's dependencies from a fake spawner and real files under a scratch directory.
 * The returned functions point back to this object, so it must outlive them, and they read the
 * failure switches on each call, so a test can flip one between steps.
 */
#include "fakes/fake_system.h"

#include <fstream>
#include <iterator>

namespace zemora::test {

FakeSystem::FakeSystem() {
    std::filesystem::create_directories(stateDir());
}

TunnelDeps FakeSystem::deps() {
    return {
        .spawn = spawner.function(),
        .locateProgram = [this]() -> Result<std::filesystem::path> {
            if (locateFailure) {
                return std::unexpected(*locateFailure);
            }
            return program();
        },
        .stateDir = [this]() -> Result<std::filesystem::path> {
            if (stateDirFailure) {
                return std::unexpected(*stateDirFailure);
            }
            return stateDir();
        },
        .writeFile = [this](const std::filesystem::path& file, std::string_view bytes) -> Status {
            // Checked before the file is opened, since opening truncates it; a planned failure
            // keeps the old content.
            if (writeFailure) {
                return std::unexpected(*writeFailure);
            }
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Flushing here brings out errors in buffered writes while they can still be returned.
            if (!out.flush()) {
                return fail("cannot write " + file.string());
            }
            return {};
        },
    };
}

std::optional<std::string> FakeSystem::configOnDisk() const {
    std::ifstream in(stateDir() / "config.json", std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zemora::test
