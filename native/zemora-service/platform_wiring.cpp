#include "platform_wiring.h"

#include <utility>

#include "path_text.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/security.h"
#include "tunnel_program.h"

namespace zemora {

Result<std::filesystem::path> singboxPath() {
    auto program = tunnelProgramBeside(platform::executablePath(), platform::tunnelProgramName());
    if (!program) {
        return program;
    }
    // Whoever can change the program or a folder above it would run as the tunnel.
    if (const auto verified = platform::verifyRootOnly(*program); !verified) {
        return fail("refusing to run " + pathText(*program), verified.error());
    }
    return program;
}

StateDirSteps platformStateDirSteps(TunnelAccountResult account) {
    return {
        .locate = &platform::stateDirPath,
        .createDirectories = &platform::makeStateDirectory,
        .verifyParents = &platform::verifyRootOnly,
        .lockDown = &platform::lockDown,
        .takeOverEntries = &platform::takeOverEntries,
        .shareWithTunnel =
            [account = std::move(account)](const std::filesystem::path& dir) {
                if (!account) {
                    return Status(std::unexpected(account.error()));
                }
                return platform::shareWithTunnel(dir, *account);
            },
    };
}

TunnelDeps platformTunnelDeps(std::shared_ptr<StateDir> stateDir, TunnelAccountResult account) {
    // Without an account of its own the program would run with the service's: no start.
    const std::optional<platform::TunnelAccount> runAs = account ? *account : std::nullopt;
    return {
        .spawn = [account, runAs](const std::filesystem::path& program,
                                  const std::vector<std::string>& args)
            -> std::expected<std::unique_ptr<platform::ChildProcess>, platform::SpawnFailure> {
            if (!account) {
                return std::unexpected(
                    platform::SpawnFailure{platform::SpawnStep::Starting, account.error()});
            }
            return platform::spawnProcess(program, args, runAs);
        },
        .locateProgram = &singboxPath,
        .stateDir = [stateDir = std::move(stateDir)] { return stateDir->get(); },
        .writeFile =
            [runAs](const std::filesystem::path& file, std::string_view bytes) {
                return platform::writePrivateFile(
                    file, bytes, runAs ? std::optional<std::uint32_t>(runAs->gid) : std::nullopt);
            },
    };
}

}  // namespace zemora
