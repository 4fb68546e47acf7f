/*
 * Answers GET /ip with one fixed address as plain text, whoever is asking.
 */
#include "echo_routes.h"

namespace zemora::devbackend {

void installEchoRoutes(Router& router) {
    router.get("/ip", [](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(kEgressAddress, "text/plain");
    });
}

}  // namespace zemora::devbackend
