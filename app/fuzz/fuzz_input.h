#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>

#include "api/bff_exceptions.h"
#include "api/bff_http_error.h"
#include "api/bff_response.h"

// The fuzzers' contract with the readers of backend replies: any bytes either give a value or
// fail with the readers' own failures (MalformedReplyException, BffHttpError). Anything else
// escaping, a crash, a leak or a broken promise about a value read is a finding.

// Ends the run as a finding, so that libFuzzer keeps the input.
[[noreturn]] inline void disagree() {
    std::abort();
}

inline void require(bool promise) {
    if (!promise) {
        disagree();
    }
}

// The reply body as the backend client decodes a JSON reply, as an object when it is one.
inline std::optional<QJsonObject> replyObject(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    BffResponse response;
    response.statusCode = 200;
    response.rawBody = body;
    response.body = BffResponse::decodeBody(body, "application/json");
    try {
        return response.successObject();
    } catch (const MalformedReplyException&) {
        return std::nullopt;
    }
}

// Runs `read`; the readers' own failures are expected, anything else is a finding.
template <typename Read>
void expectReadOrRefused(Read read) {
    try {
        read();
    } catch (const MalformedReplyException&) {
    } catch (const BffHttpError&) {
    } catch (...) {
        disagree();
    }
}
