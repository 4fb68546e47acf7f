/*
 * Drives a real service process for the integration tests. startHost() installs the programs if
 * needed, starts the process and consumes its first output line, after which requests go through
 * ask() and askJson(), each on a new connection. hostLogLine() reads on in the same output stream,
 * so a test sees log lines in order and each one once. The helpers report wrong answers as test
 * failures, but throw when a process or connection cannot be had at all.
 */
#include "debug_host_fixture.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zemora::test {

void DebugHostTest::install(bool withTunnel) {
    const std::filesystem::path layout = ZEMORA_SERVICE_UNDER_TEST_DIR;
    std::filesystem::create_directories(binDir());
    // copy_file fails when the target exists, so install() works once per test folder.
    std::filesystem::copy_file(layout / serviceProgramName(), binDir() / serviceProgramName());
    if (withTunnel) {
        std::filesystem::copy_file(layout / tunnelProgramName(), binDir() / tunnelProgramName());
    }
}

HostProcess DebugHostTest::spawnService(const std::vector<std::string>& args,
                                        const Environment& extra) {
    auto environment = hostEnvironmentIn(dir());
    environment.insert(environment.end(), extra.begin(), extra.end());
    auto started = HostProcess::start(binDir() / serviceProgramName(), args, environment);
    if (!started) {
        throw std::runtime_error("starting the service: " + started.error());
    }
    return std::move(*started);
}

HostProcess& DebugHostTest::startHost(const Environment& extra) {
    // A test that called install() itself, say without the tunnel, keeps what it placed.
    if (!std::filesystem::exists(binDir())) {
        install();
    }
    // The new process is started before emplace destroys the earlier HostProcess, so a test that
    // restarts the host must first end the old one.
    host_.emplace(spawnService({"debug"}, extra));
    const auto line = host_->stdoutLine();
    EXPECT_TRUE(line) << "the host printed nothing";
    if (line) {
        EXPECT_EQ(logMessage(*line), "listening on " + channel()) << *line;
    }
    return *host_;
}

PipeClient DebugHostTest::connect() {
    auto client = PipeClient::connect(channel());
    if (!client) {
        throw std::runtime_error("connecting to " + channel() + ": " + client.error());
    }
    return std::move(*client);
}

std::string DebugHostTest::ask(const std::string& requestLine) {
    auto client = connect();
    const auto reply = client.exchange(requestLine);
    EXPECT_TRUE(reply) << "no reply to " << requestLine.substr(0, 200);
    // A missing reply becomes an empty string, which askJson() then reports as unparsable.
    return reply.value_or("");
}

nlohmann::json DebugHostTest::askJson(const std::string& requestLine) {
    const auto reply = ask(requestLine);
    // With false as the last argument a parse error gives a discarded value instead of an
    // exception.
    auto parsed = nlohmann::json::parse(reply, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << reply;
    return parsed;
}

std::uint32_t DebugHostTest::startTunnel(const std::string& config) {
    // The reply to a start still says running is false; the pid comes from the status request that
    // follows.
    EXPECT_EQ(ask(R"({"op":"start","config":)" + config + "}"), R"({"ok":true,"running":false})");
    const auto status = askJson(R"({"op":"status"})");
    EXPECT_EQ(status.value("running", false), true) << status;
    return status.value("pid", 0u);
}

nlohmann::json DebugHostTest::statusWhen(const std::function<bool(const nlohmann::json&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
    for (;;) {
        auto status = askJson(R"({"op":"status"})");
        if (done(status) || std::chrono::steady_clock::now() >= deadline) {
            // A timeout also returns here, so callers check the reply again.
            return status;
        }
        std::this_thread::sleep_for(20ms);
    }
}

std::optional<std::string> DebugHostTest::hostLogLine() {
    const auto line = host_->stdoutLine();
    if (!line) {
        return std::nullopt;
    }
    return logMessage(*line);
}

std::optional<std::string> logMessage(const std::string& line) {
    // Group 1 is the hour and group 2 the message: "23:59:07 tunnel started" gives "tunnel
    // started", while an hour of 24 does not match.
    static const std::regex timed(R"(^([01]\d|2[0-3]):[0-5]\d:[0-5]\d (.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, timed)) {
        return std::nullopt;
    }
    return match[2].str();
}

bool logHas(const nlohmann::json& status, const std::string& line) {
    if (!status.contains("log")) {
        return false;
    }
    const auto& log = status["log"];
    // Compares entire log entries, so part of a line is not enough.
    return std::find(log.begin(), log.end(), line) != log.end();
}

}  // namespace zemora::test
