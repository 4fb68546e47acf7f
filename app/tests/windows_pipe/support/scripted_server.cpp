#include "scripted_server.h"

#include <array>
#include <utility>

namespace zemora::test {

ScriptedServer::ScriptedServer(const std::string& name, Script script)
    : _name(name),
      _script(std::move(script)),
      _listener(ChannelListener::listen(name)),
      _thread([this] { serve(); }) {}

ScriptedServer::~ScriptedServer() {
    finish();
}

std::string ScriptedServer::received() {
    finish();
    return _received;
}

void ScriptedServer::finish() {
    if (!_thread.joinable()) {
        return;
    }
    if (!_accepted.load()) {
        knockOn(_name);
    }
    _thread.join();
}

void ScriptedServer::serve() {
    const auto connection = _listener->accept();
    _accepted.store(true);
    if (_script.readRequest) {
        std::array<char, 4096> buffer{};
        while (_received.find('\n') == std::string::npos) {
            const std::size_t got = connection->read(buffer);
            if (got == 0) {
                return;
            }
            _received.append(buffer.data(), got);
        }
    }
    for (std::size_t i = 0; i < _script.replyChunks.size(); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(_script.pause);
        }
        if (!connection->write(_script.replyChunks[i])) {
            return;
        }
    }
}

}  // namespace zemora::test
