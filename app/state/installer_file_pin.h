#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>

// Holds a downloaded installer open from before its digest is computed until it has been
// run, so that the file that was checked is the file that runs. Plain C++ with one source
// per platform:
// - Windows: the file is opened with write and delete sharing denied, so nobody can change,
//   replace or remove it while the pin lives; a reparse point (a link) is refused.
// - POSIX: the file must be a regular file of this user, not a link; it lies in a folder
//   only this user can change (installerFolder), so nobody else can swap it.
// Failures throw std::system_error with the system's text.
class InstallerFilePin {
public:
    explicit InstallerFilePin(const std::filesystem::path& path);
    ~InstallerFilePin();
    InstallerFilePin(const InstallerFilePin&) = delete;
    InstallerFilePin& operator=(const InstallerFilePin&) = delete;

    // Reads the next bytes of the pinned file into `buffer`; 0 at its end.
    std::size_t read(std::span<char> buffer);
    // Lets the owner alone run the file (POSIX: mode 0700). Nothing to do on Windows, where
    // the file's extension makes it a program.
    void makeExecutableForOwner();

private:
    // The open file: a descriptor on POSIX, a HANDLE on Windows; each source defines it.
    struct OpenFile;
    std::unique_ptr<OpenFile> file_;
};
