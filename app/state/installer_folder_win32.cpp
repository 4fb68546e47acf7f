#include "state/installer_folder.h"

// The temporary directory of a Windows user lies in that user's profile, which other users
// cannot write to.
std::filesystem::path preferredInstallerFolder(const std::filesystem::path& temporaryDirectory) {
    return temporaryDirectory;
}

std::filesystem::path installerFolder(const std::filesystem::path& temporaryDirectory) {
    return preferredInstallerFolder(temporaryDirectory);
}
