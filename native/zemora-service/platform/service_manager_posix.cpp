/*
 * Manages a service as a systemd unit: its settings live in a unit file that is read and written
 * directly, while state, enablement and start or stop requests go through systemctl. The connect
 * function picks the unit directory, finds systemctl on PATH and builds a manager, which hands out
 * service objects that share the same systemctl wrapper. Each service object keeps only its unit
 * file's path and name, so every query reads the file or asks systemctl afresh. Whenever a unit
 * file is written or removed, a daemon-reload follows, because systemd otherwise keeps working
 * from the definition it has already loaded.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "command_runner_posix.h"
#include "service_manager.h"
#include "system_error_posix.h"
#include "systemd_unit_posix.h"
#include "unique_fd_posix.h"

namespace zemora::platform {

namespace {

constexpr const char* kDefaultUnitDirectory = "/etc/systemd/system";

// A variable that is set but empty counts as unset, so the default directory is used rather than
// an empty path.
std::filesystem::path unitDirectory() {
    const char* dir = std::getenv("ZEMORA_SYSTEMD_UNIT_DIR");
    return (dir != nullptr && *dir != '\0') ? dir : kDefaultUnitDirectory;
}

// systemctl's complaint on one line, or its exit status when it said nothing.
std::string failureText(const CommandOutput& output) {
    // Each run of line breaks becomes one space, and breaks at the start vanish because text is
    // still empty there. For example, "a\n\nb\n" grows to "a b " and the loop below trims it to "a
    // b".
    std::string text;
    for (const char c : output.err) {
        if (c == '\n' || c == '\r') {
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
        } else {
            text += c;
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    if (text.empty()) {
        return "systemctl exited with status " + std::to_string(output.exitStatus);
    }
    return text;
}

// Holds nothing but the program's path and has only const methods, so the manager and all its
// services can share one instance.
class Systemctl {
public:
    explicit Systemctl(std::filesystem::path program) : program_(std::move(program)) {}

    // Fails only when the program could not be run. A non-zero exit status still comes back as a
    // result, and the caller has to look at it.
    Result<CommandOutput> run(const std::vector<std::string>& args) const {
        auto output = runCommand(program_, args);
        if (!output) {
            return fail("running " + program_.string(), output.error());
        }
        return output;
    }

    // Runs a command that must succeed.
    Status check(const std::vector<std::string>& args) const {
        const auto output = run(args);
        if (!output) {
            return std::unexpected(output.error());
        }
        if (output->exitStatus != 0) {
            return fail(failureText(*output));
        }
        return {};
    }

private:
    std::filesystem::path program_;
};

// O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so a linked
// unit file gives an error instead of its target's text.
Result<std::string> readWholeFile(const std::filesystem::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        return std::unexpected(lastErrnoError());
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::unexpected(lastErrnoError());
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// One write may take only part of the bytes: if 4 of 10 are accepted, the prefix is dropped and
// the next round offers the remaining 6.
Status writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return std::unexpected(lastErrnoError());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Writes a unit file, readable by all as systemd's units are. A new one is created
// exclusively; a changed one is written beside it and renamed over it, so that systemd
// never reads half a unit.
Status writeUnitFile(const std::filesystem::path& file, std::string_view text, bool create) {
    const auto target = create ? file : std::filesystem::path(file.string() + ".new");
    // O_EXCL makes creation fail when the name exists, even as a dangling link. O_TRUNC instead
    // reuses a ".new" file left by an interrupted change.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (create ? O_EXCL : O_TRUNC);
    UniqueFd fd(::open(target.c_str(), flags, 0644));
    // Returning here skips the unlink at the end, so a failed exclusive creation leaves the
    // existing unit alone.
    if (!fd.valid()) {
        return std::unexpected(lastErrnoError());
    }
    auto written = writeAll(fd.get(), text);
    // The mode given to open is narrowed by the umask (0644 under umask 077 gives 0600), so it is
    // set again explicitly.
    if (written && ::fchmod(fd.get(), 0644) != 0) {
        written = std::unexpected(lastErrnoError());
    }
    // Closed by hand because close can still report a write error, which must be known before the
    // rename. release() keeps the destructor from closing the descriptor a second time.
    if (written && ::close(fd.release()) != 0) {
        written = std::unexpected(lastErrnoError());
    }
    if (written && !create && ::rename(target.c_str(), file.c_str()) != 0) {
        written = std::unexpected(lastErrnoError());
    }
    if (!written) {
        ::unlink(target.c_str());
    }
    return written;
}

// A failed unit counts as stopped, since its process has ended. A state not listed here is an
// error rather than a guess.
Result<ServiceState> stateOf(std::string_view activeState) {
    if (activeState == "active" || activeState == "reloading" || activeState == "refreshing") {
        return ServiceState::Running;
    }
    if (activeState == "inactive" || activeState == "failed") {
        return ServiceState::Stopped;
    }
    if (activeState == "activating") {
        return ServiceState::StartPending;
    }
    if (activeState == "deactivating") {
        return ServiceState::StopPending;
    }
    return fail("unexpected unit state \"" + std::string(activeState) + "\"");
}

class SystemdService : public Service {
public:
    SystemdService(std::shared_ptr<const Systemctl> systemctl, std::filesystem::path unitFile)
        : systemctl_(std::move(systemctl)),
          unitFile_(std::move(unitFile)),
          unit_(unitFile_.filename().string()) {}

    Result<ServiceConfig> queryConfig() override {
        const auto text = readWholeFile(unitFile_);
        if (!text) {
            return std::unexpected(text.error());
        }
        ServiceConfig config;
        config.commandLine =
            commandLineOfExecStart(unitValue(*text, "Service", "ExecStart").value_or(""));
        // A unit has one title, its Description=.
        config.description = unitValue(*text, "Unit", "Description").value_or("");
        config.displayName = config.description;
        // Uses run rather than check because is-enabled exits with a non-zero status for a
        // disabled unit, which is an ordinary answer here.
        const auto enabled = systemctl_->run({"is-enabled", unit_});
        if (!enabled) {
            return std::unexpected(enabled.error());
        }
        const std::string_view answer = enabled->out.substr(0, enabled->out.find('\n'));
        config.startType = answer == "enabled"  ? StartType::Automatic
                           : answer == "masked" ? StartType::Disabled
                                                : StartType::Manual;
        return config;
    }

    Status changeConfig(const std::string& commandLine, StartType startType) override {
        const auto text = readWholeFile(unitFile_);
        if (!text) {
            return std::unexpected(text.error());
        }
        // Only ExecStart is replaced in the text just read, and the file must be in place before
        // the reload makes systemd read it.
        const auto changed = withExecStart(*text, execStartFor(commandLine));
        if (auto written = writeUnitFile(unitFile_, changed, false); !written) {
            return written;
        }
        if (auto reloaded = systemctl_->check({"daemon-reload"}); !reloaded) {
            return reloaded;
        }
        return systemctl_->check(
            {startType == StartType::Automatic ? "enable" : "disable", "--quiet", unit_});
    }

    Result<ServiceRunStatus> queryStatus() override {
        const auto output =
            systemctl_->run({"show", "--property=ActiveState", "--property=ExecMainStatus", unit_});
        if (!output) {
            return std::unexpected(output.error());
        }
        if (output->exitStatus != 0) {
            return fail(failureText(*output));
        }
        // Stays empty until an ActiveState line is seen, which tells a missing line apart from an
        // empty value.
        std::optional<std::string_view> active;
        ServiceRunStatus status;
        std::string_view rest = output->out;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            const auto line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (line.starts_with("ActiveState=")) {
                active = line.substr(12);
            } else if (line.starts_with("ExecMainStatus=")) {
                const auto digits = line.substr(15);
                // The result is not checked: text that is not a number leaves exitCode at its
                // default of 0, while "ExecMainStatus=3" gives 3.
                std::from_chars(digits.data(), digits.data() + digits.size(), status.exitCode);
            }
        }
        if (!active) {
            return fail("systemctl did not report the unit's state");
        }
        auto state = stateOf(*active);
        if (!state) {
            return std::unexpected(state.error());
        }
        status.state = *state;
        return status;
    }

    Status start() override { return systemctl_->check({"start", unit_}); }

    Status sendStop() override {
        // --no-block: like the stop request of a service manager, it returns once the job is
        // queued; the tools wait for the stop themselves where they need to.
        return systemctl_->check({"stop", "--no-block", unit_});
    }

    Status remove() override {
        // Disabling comes first because systemctl reads the unit file's install section to find
        // the links to remove. A file that is already gone is accepted below, and the reload then
        // makes systemd drop the unit.
        if (auto disabled = systemctl_->check({"disable", "--quiet", unit_}); !disabled) {
            return disabled;
        }
        if (::unlink(unitFile_.c_str()) != 0 && errno != ENOENT) {
            return std::unexpected(lastErrnoError());
        }
        return systemctl_->check({"daemon-reload"});
    }

private:
    std::shared_ptr<const Systemctl> systemctl_;
    // Must stay declared before unit_, whose initializer takes the file name from this member.
    std::filesystem::path unitFile_;
    std::string unit_;
};

class SystemdManager : public ServiceManager {
public:
    SystemdManager(std::shared_ptr<const Systemctl> systemctl, std::filesystem::path unitDir)
        : systemctl_(std::move(systemctl)), unitDir_(std::move(unitDir)) {}

    Result<std::unique_ptr<Service>> open(const std::string& name) override {
        const auto file = unitDir_ / unitFileName(name);
        struct stat st {};
        // lstat looks at the entry itself, so even a dangling link counts as registered. Only
        // ENOENT means there is no such service; other errors are reported as failures.
        if (::lstat(file.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                return std::unique_ptr<Service>();
            }
            return std::unexpected(lastErrnoError());
        }
        return std::make_unique<SystemdService>(systemctl_, file);
    }

    Result<std::unique_ptr<Service>> create(const ServiceSettings& settings) override {
        const auto file = unitDir_ / unitFileName(settings.name);
        // The exclusive creation is itself the test for a taken name, so no separate lookup can go
        // stale in between.
        if (auto written = writeUnitFile(file, unitFileText(settings), true); !written) {
            return std::unexpected(written.error());
        }
        auto service = std::make_unique<SystemdService>(systemctl_, file);
        // systemd has to load the new file before the unit is enabled. Any start type other than
        // Automatic ends with the reload.
        auto registered = systemctl_->check({"daemon-reload"});
        if (registered && settings.startType == StartType::Automatic) {
            registered = systemctl_->check({"enable", "--quiet", unitFileName(settings.name)});
        }
        if (!registered) {
            // A registration either happens whole or not at all: take the unit away again.
            ::unlink(file.c_str());
            (void)systemctl_->check({"daemon-reload"});
            // Returns the error that caused the rollback; the outcome of the clean-up does not
            // replace it.
            return std::unexpected(registered.error());
        }
        return service;
    }

private:
    std::shared_ptr<const Systemctl> systemctl_;
    std::filesystem::path unitDir_;
};

}  // namespace

Result<std::unique_ptr<ServiceManager>> connectServiceManager() {
    // Read once per connection: the manager keeps this path, so later changes to the environment
    // do not affect it.
    const auto dir = unitDirectory();
    // Only root may register units; say so before anything is attempted.
    if (::access(dir.c_str(), W_OK) != 0) {
        return fail(dir.string(), lastErrnoError());
    }
    auto systemctl = findOnPath("systemctl");
    if (!systemctl) {
        return std::unexpected(systemctl.error());
    }
    return std::make_unique<SystemdManager>(std::make_shared<const Systemctl>(*systemctl), dir);
}

}  // namespace zemora::platform
