/*
 * Looks for a named program in the folder of a given executable and returns its path or the reason
 * it can't be used.
 */
#include "tunnel_program.h"

#include <system_error>

namespace zemora {

Result<std::filesystem::path> tunnelProgramBeside(const Result<std::filesystem::path>& executable,
                                                  const std::string& programName) {
    if (!executable) {
        return std::unexpected(executable.error());
    }
    auto program = executable->parent_path() / programName;
    std::error_code ec;
    if (!std::filesystem::exists(program, ec)) {
        // exists() reports a plainly absent file as false with ec clear, so the reason is filled
        // in here.
        if (!ec) {
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return fail(programName + " not found beside the service", Error{ec.message()});
    }
    return program;
}

}  // namespace zemora
