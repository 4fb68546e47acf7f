// The installer pin on POSIX: links are refused, and the checked file becomes the owner's
// alone to run.

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "installer_file_pin_fixture.h"
#include "state/installer_file_pin.h"

namespace {

TEST_F(InstallerFilePinTest, LinkIsRefused) {
    const auto target = write("elsewhere.exe", "#!/bin/sh\n");
    std::filesystem::create_symlink(target, folder() / "zemora-update-42.exe");

    EXPECT_THROW(InstallerFilePin(folder() / "zemora-update-42.exe"), std::system_error);
}

TEST_F(InstallerFilePinTest, MadeExecutableForItsOwnerAlone) {
    const auto path = write("zemora-update-42.exe", "#!/bin/sh\n");
    std::filesystem::permissions(path, std::filesystem::perms::all);
    InstallerFilePin pin(path);

    pin.makeExecutableForOwner();

    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
}

}  // namespace
