/*
 * Formats a message behind a time of day and writes it to a stream through a logger closure.
 */
#include "console_log.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <utility>

#include "local_time.h"

namespace zemora {
namespace {

void appendTwoDigits(std::string& out, int value) {
    // Keeps the last two decimal digits: 7 becomes "07".
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::string consoleLine(const std::tm& time, std::string_view message) {
    std::string line;
    // Ten more for "HH:MM:SS", the blank and the line feed.
    line.reserve(message.size() + 10);
    appendTwoDigits(line, time.tm_hour);
    line += ':';
    appendTwoDigits(line, time.tm_min);
    line += ':';
    appendTwoDigits(line, time.tm_sec);
    line += ' ';
    line += message;
    line += '\n';
    return line;
}

Logf makeConsoleLogf(std::ostream& out, std::function<std::tm()> now) {
    // Shared, so that copies of the logger use the same lock; out is held by reference and must
    // outlive them all.
    auto writeLock = std::make_shared<std::mutex>();
    return [&out, now = std::move(now), writeLock](const std::string& message) {
        const std::string line = consoleLine(now(), message);
        std::lock_guard lock(*writeLock);
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
        out.flush();
    };
}

Logf consoleLogf() {
    return makeConsoleLogf(std::cout, [] { return localTime(std::chrono::system_clock::now()); });
}

}  // namespace zemora
