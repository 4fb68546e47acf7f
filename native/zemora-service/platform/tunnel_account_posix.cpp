#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "entry_owner_posix.h"
#include "system_error_posix.h"
#include "tunnel_account.h"
#include "unique_fd_posix.h"

namespace zemora::platform {
namespace {

// The user's entry in /etc/passwd, read directly: the service is linked statically, and the
// name service switch of a static program would load the system's shared modules. The
// system users looked up here (the package's and nobody) are local ones.
std::optional<TunnelAccount> lookUp(std::string_view name) {
    std::ifstream passwd("/etc/passwd");
    std::string line;
    while (std::getline(passwd, line)) {
        // name:password:uid:gid:…
        std::vector<std::string_view> fields;
        std::string_view rest(line);
        for (int field = 0; field < 4; ++field) {
            const auto colon = rest.find(':');
            if (colon == std::string_view::npos) {
                break;
            }
            fields.push_back(rest.substr(0, colon));
            rest.remove_prefix(colon + 1);
        }
        if (fields.size() != 4 || fields[0] != name) {
            continue;
        }
        std::uint32_t uid = 0;
        std::uint32_t gid = 0;
        const auto number = [](std::string_view text, std::uint32_t& value) {
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            return !text.empty() && ec == std::errc() && end == text.data() + text.size();
        };
        if (number(fields[2], uid) && number(fields[3], gid)) {
            return TunnelAccount{uid, gid};
        }
    }
    return std::nullopt;
}

}  // namespace

Result<std::optional<TunnelAccount>> tunnelAccount() {
    if (::geteuid() != 0) {
        return std::optional<TunnelAccount>();
    }
    for (const char* name : {kTunnelUserName, "nobody"}) {
        if (auto account = lookUp(name); account && account->uid != 0) {
            return std::optional<TunnelAccount>(account);
        }
    }
    return fail(std::string("no user to run the tunnel program as: neither ") + kTunnelUserName +
                " nor nobody exists");
}

Status shareWithTunnel(const std::filesystem::path& dir,
                       const std::optional<TunnelAccount>& account) {
    const auto folder = dir / "tunnel";
    const auto failed = [&](const std::filesystem::path& where) {
        return fail("preparing " + where.string(), lastErrnoError());
    };
    UniqueFd state(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!state.valid()) {
        return failed(dir);
    }
    if (::mkdirat(state.get(), "tunnel", 0700) != 0 && errno != EEXIST) {
        return failed(folder);
    }
    UniqueFd work(::openat(state.get(), "tunnel", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!work.valid()) {
        return failed(folder);
    }
    if (!account) {
        return {};
    }
    // The program may pass through the state directory (to its configuration and its working
    // folder) but not list it; service.log and the rest stay root's alone.
    if (::fchown(state.get(), 0, account->gid) != 0 || ::fchmod(state.get(), 0710) != 0) {
        return failed(dir);
    }
    if (::fchown(work.get(), account->uid, account->gid) != 0 || ::fchmod(work.get(), 0700) != 0) {
        return failed(folder);
    }
    return giveEntriesTo(work.get(), folder.string(), account->uid, account->gid);
}

}  // namespace zemora::platform
