#pragma once

#include <filesystem>

// Where update installers are downloaded: a folder inside the temporary directory that no
// other user can change, so that nobody can swap the installer between its digest check and
// its run.
// - POSIX: "zemora-updates-<uid>", mode 0700, created when missing. A folder of that name
//   that is a link or another user's is not used (a fresh private folder is made beside it);
//   one of this user's with another mode is set back to 0700.
// - Windows: the temporary directory itself, which lies in the user's own profile.
// Failures throw std::system_error with the system's text.
std::filesystem::path installerFolder(const std::filesystem::path& temporaryDirectory);

// The folder installerFolder prefers in `temporaryDirectory`.
std::filesystem::path preferredInstallerFolder(const std::filesystem::path& temporaryDirectory);
