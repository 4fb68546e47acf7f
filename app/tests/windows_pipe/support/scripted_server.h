#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "channel_listener.h"

namespace zemora::test {

using namespace std::chrono_literals;

// What a scripted server does with its one client.
struct Script {
    // Read the request up to its line feed before anything else; when false, hang up at once.
    bool readRequest = true;
    // Written one after the other, with a pause between them so that the client sees them in
    // separate reads; then the connection is closed. None: close without answering.
    std::vector<std::string> replyChunks;
    std::chrono::milliseconds pause = 20ms;

    static Script replying(std::vector<std::string> chunks) {
        return {true, std::move(chunks), 20ms};
    }
    static Script hangingUpAtOnce() { return {false, {}, 20ms}; }
};

// Plays the service for one client on a thread of its own.
class ScriptedServer {
public:
    ScriptedServer(const std::string& name, Script script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Waits until the server has finished and returns every byte it read from its client.
    // A server that no client reached is knocked on, so this never hangs.
    std::string received();

private:
    void serve();
    void finish();

    std::string name_;
    Script script_;
    std::unique_ptr<ChannelListener> listener_;
    std::atomic<bool> accepted_{false};
    std::string received_;
    std::thread thread_;
};

}  // namespace zemora::test
