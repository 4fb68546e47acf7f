#include "statedir.h"

#include <exception>
#include <utility>

#include "path_text.h"

namespace zemora {

StateDir::StateDir(StateDirSteps steps) : _steps(std::move(steps)) {}

Result<std::filesystem::path> StateDir::get() {
    std::call_once(_once, [this] {
        try {
            _result = make();
        } catch (const std::exception& e) {
            // call_once would run again after a throw; the first outcome must be the last.
            _result = fail(e.what());
        }
    });
    return _result;
}

Result<std::filesystem::path> StateDir::make() {
    auto dir = _steps.locate();
    if (!dir) {
        return dir;
    }
    if (const auto created = _steps.createDirectories(*dir); !created) {
        return fail("creating " + pathText(*dir), created.error());
    }
    if (const auto locked = _steps.lockDown(*dir); !locked) {
        return std::unexpected(locked.error());
    }
    if (const auto taken = _steps.takeOverEntries(*dir); !taken) {
        return std::unexpected(taken.error());
    }
    return dir;
}

}  // namespace zemora
