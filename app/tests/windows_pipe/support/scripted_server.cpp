/*
 * Plays one scripted exchange on a separate thread: accept a client, read up to a line feed if
 * asked, send the chunks, then hang up as the connection leaves scope. received_ needs no lock
 * because received() joins the thread before reading it.
 */
#include "scripted_server.h"

#include <array>
#include <utility>

namespace zemora::test {

ScriptedServer::ScriptedServer(const std::string& name, Script script)
    : name_(name),
      script_(std::move(script)),
      listener_(ChannelListener::listen(name)),
      thread_([this] { serve(); }) {}

ScriptedServer::~ScriptedServer() {
    finish();
}

std::string ScriptedServer::received() {
    finish();
    return received_;
}

void ScriptedServer::finish() {
    if (!thread_.joinable()) {
        return;
    }
    // Without a client the thread still blocks in accept(), and join() would wait forever.
    if (!accepted_.load()) {
        knockOn(name_);
    }
    thread_.join();
}

void ScriptedServer::serve() {
    const auto connection = listener_->accept();
    accepted_.store(true);
    if (script_.readRequest) {
        std::array<char, 4096> buffer{};
        while (received_.find('\n') == std::string::npos) {
            const std::size_t got = connection->read(buffer);
            if (got == 0) {
                return;
            }
            received_.append(buffer.data(), got);
        }
    }
    for (std::size_t i = 0; i < script_.replyChunks.size(); ++i) {
        // Pauses fall only between chunks: three chunks, two pauses.
        if (i > 0) {
            std::this_thread::sleep_for(script_.pause);
        }
        if (!connection->write(script_.replyChunks[i])) {
            return;
        }
    }
}

}  // namespace zemora::test
