/*
 * Makes the state directory by running the injected steps in a fixed order, at most once per
 * StateDir, and hands the stored path or error to each caller of get().
 */
#include "statedir.h"

#include <exception>
#include <utility>

#include "path_text.h"

namespace zemora {

StateDir::StateDir(StateDirSteps steps) : steps_(std::move(steps)) {}

Result<std::filesystem::path> StateDir::get() {
    std::call_once(once_, [this] {
        try {
            result_ = make();
        } catch (const std::exception& e) {
            // call_once would run again after a throw; the first outcome must be the last.
            result_ = fail(e.what());
        }
    });
    // Needs no lock: call_once returns only after the first run has finished, and nothing writes
    // result_ later.
    return result_;
}

Result<std::filesystem::path> StateDir::make() {
    auto dir = steps_.locate();
    if (!dir) {
        return dir;
    }
    // No step is undone when a later one fails, so a refusal can leave the new directory behind.
    if (const auto created = steps_.createDirectories(*dir); !created) {
        return fail("creating " + pathText(*dir), created.error());
    }
    if (const auto parents = steps_.verifyParents(dir->parent_path()); !parents) {
        return fail("refusing the state directory " + pathText(*dir), parents.error());
    }
    if (const auto locked = steps_.lockDown(*dir); !locked) {
        return std::unexpected(locked.error());
    }
    if (const auto taken = steps_.takeOverEntries(*dir); !taken) {
        return std::unexpected(taken.error());
    }
    if (const auto shared = steps_.shareWithTunnel(*dir); !shared) {
        return std::unexpected(shared.error());
    }
    return dir;
}

}  // namespace zemora
