#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "support/file_text.h"
#include "support/service_harness.h"

namespace zemora::test {

// One test's own copy of the service (with the stand-in tunnel beside it unless told
// otherwise) in a fresh temporary folder, and the debug host started from it with its
// channel and state directory inside that folder.
class DebugHostTest : public ::testing::Test {
protected:
    // Copies the service, and the tunnel program when withTunnel, into binDir().
    void install(bool withTunnel = true);
    // Starts `debug` from binDir() and waits for its "listening on" line.
    HostProcess& startHost(const Environment& extra = {});
    // Starts another process of the service from binDir() with the host's environment.
    HostProcess spawnService(const std::vector<std::string>& args, const Environment& extra = {});

    PipeClient connect();
    // One request on a connection of its own; the reply line as received.
    std::string ask(const std::string& requestLine);
    nlohmann::json askJson(const std::string& requestLine);
    // Starts the tunnel with config and returns its pid from "status".
    std::uint32_t startTunnel(const std::string& config);
    // Asks for the status until done(reply) holds or the time is up; the last reply.
    nlohmann::json statusWhen(const std::function<bool(const nlohmann::json&)>& done);
    // The next line the host logs, skipping nothing; nullopt when none came in time.
    std::optional<std::string> hostLogLine();

    const std::filesystem::path& dir() const { return temp_.path(); }
    std::filesystem::path binDir() const { return dir() / "bin"; }
    std::filesystem::path stateDir() const { return stateDirIn(dir()); }
    std::string channel() const { return channelNameIn(dir()); }
    HostProcess& host() { return *host_; }

private:
    ScratchDir temp_;
    std::optional<HostProcess> host_;
};

// The message of a log line: what follows its "HH:MM:SS " time of day.
std::optional<std::string> logMessage(const std::string& line);

// Whether a status reply's "log" holds line.
bool logHas(const nlohmann::json& status, const std::string& line);

}  // namespace zemora::test
