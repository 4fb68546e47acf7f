/*
 * Answers the update check and serves the published installer in pieces, with a pause before each
 * to stretch the download. The server calls the content providers after the handler has returned,
 * so they capture the shared bytes and the pause by value and touch no other state.
 */
#include "update_routes.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "http_replies.h"

namespace zemora::devbackend {

namespace {

// The most one provider call sends. The pause is worked out from the same figure, so both have to
// use it.
constexpr std::size_t kDownloadPiece = 64 * 1024;
constexpr const char* kInstallerType = "application/octet-stream";

void latest(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    // Clients that name no platform are the mobile ones.
    std::string platform = req.has_param("platform") ? req.get_param_value("platform") : "android";
    auto release = state.updates.current();
    // The platform must match exactly. A manifest left at its default "windows" therefore gives
    // 404 to a client that names none.
    if (!release || release->manifest.platform != platform) {
        sendError(res, 404, "no_update");
        return;
    }
    sendJson(res, 200, release->latestAnswer());
}

void download(BackendState& state, const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    std::shared_ptr<const std::string> bytes = state.updates.file(name);
    if (!bytes) {
        res.status = 404;
        res.set_content("No such file.\n", "text/plain");
        return;
    }
    res.status = 200;
    // The pause before each piece, so that the whole file takes the published time.
    std::chrono::microseconds pause{0};
    // The release is read separately from the bytes and may have been replaced in between; if the
    // file name differs, the pause stays zero.
    if (auto release = state.updates.current(); release && release->fileName == name) {
        // Rounded up, so a short last piece counts: 150000 bytes make 3 pieces, and 3000 ms then
        // gives a pause of 1000000 microseconds. An empty file has 0 pieces and skips the
        // division.
        const auto pieces = (bytes->size() + kDownloadPiece - 1) / kDownloadPiece;
        if (pieces > 0) {
            pause = std::chrono::duration_cast<std::chrono::microseconds>(
                        release->manifest.downloadTime) /
                    static_cast<long long>(pieces);
        }
    }
    // With ?chunked=1 the size is left unsaid, as some mirrors do.
    if (req.get_param_value("chunked") == "1") {
        res.set_chunked_content_provider(
            kInstallerType, [bytes, pause](std::size_t offset, httplib::DataSink& sink) {
                // The provider is called until done() ends the body. An empty file gets here on
                // its first call.
                if (offset >= bytes->size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(pause);
                std::size_t length = std::min(kDownloadPiece, bytes->size() - offset);
                return sink.write(bytes->data() + offset, length);
            });
        return;
    }
    // Without chunking, an empty file is answered here, so the provider below has at least one
    // byte to send.
    if (bytes->empty()) {
        setEmptyBody(res, kInstallerType);
        return;
    }
    res.set_content_provider(
        bytes->size(), kInstallerType,
        [bytes, pause](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::this_thread::sleep_for(pause);
            // The length passed in is what is still wanted, which may be the whole file; the cap
            // keeps each call to one piece and so to one pause.
            length = std::min({length, kDownloadPiece, bytes->size() - offset});
            return sink.write(bytes->data() + offset, length);
        });
}

}  // namespace

void installUpdateRoutes(Router& router, BackendState& state) {
    router.get("/api/app/latest",
               [&state](const auto& req, auto& res) { latest(state, req, res); });
    // The name is one path segment without a slash, and "?chunked=1" is not part of the match.
    router.get(R"(/downloads/([^/]+))",
               [&state](const auto& req, auto& res) { download(state, req, res); });
}

}  // namespace zemora::devbackend
