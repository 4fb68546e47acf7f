#include "file_log.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "local_time.h"

namespace zemora {

std::string rfc3339Stamp(const std::tm& local, long offsetSeconds) {
    char text[96];
    if (offsetSeconds == 0) {
        // A zero offset is UTC, which RFC 3339 writes as Z.
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        return text;
    }
    const char sign = offsetSeconds < 0 ? '-' : '+';
    const long offsetMinutes = std::labs(offsetSeconds) / 60;
    // text has room for any value the fields can hold; a stamp is 25 characters.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, sign, offsetMinutes / 60, offsetMinutes % 60);
    return text;
}

std::string localRfc3339Stamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::tm local = localTime(when);
    // The offset is the local calendar time read as if it were UTC, less the moment itself;
    // this needs no platform-specific zone field.
    const sys_days localDay{year{local.tm_year + 1900} / month{unsigned(local.tm_mon + 1)} /
                            day{unsigned(local.tm_mday)}};
    const auto localAsUtc =
        localDay + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec};
    const auto offset = localAsUtc - floor<seconds>(when);
    return rfc3339Stamp(local, static_cast<long>(offset.count()));
}

std::string fileLine(std::string_view stamp, std::string_view message) {
    std::string line;
    line.reserve(stamp.size() + message.size() + 2);
    line += stamp;
    line += ' ';
    line += message;
    line += '\n';
    return line;
}

Logf makeFileLogf(const Result<std::filesystem::path>& stateDir, AppendFunction append,
                  std::function<std::string()> stamp) {
    if (!stateDir) {
        return [](const std::string&) {};
    }
    return [file = *stateDir / "service.log", append = std::move(append),
            stamp = std::move(stamp)](const std::string& message) {
        // Nobody is there to tell about a log line that could not be written.
        (void)append(file, fileLine(stamp(), message));
    };
}

}  // namespace zemora
