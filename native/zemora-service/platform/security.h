#pragma once

#include <filesystem>
#include <string>

#include "../error.h"

namespace zemora::platform {

// The user of the current process's token as a string: a SID (S-1-5-21-…) on Windows; on
// Linux the uid in decimal, or under sudo the invoking user's (SUDO_UID).
Result<std::string> currentUserSID();

// Token elevation on Windows; effective uid 0 on Linux.
Result<bool> isElevated();

// Locks the state directory down so that only SYSTEM and the Administrators (root on
// Linux) can use it: on Windows the protected DACL "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"
// with the Administrators group as owner; on Linux owner root, mode 0700. A directory that
// is a symbolic link or other reparse point is refused.
Status lockDown(const std::filesystem::path& dir);

// Refuses path unless only the system's administrators can change what it names: path and
// every folder above it must belong to root (Windows: SYSTEM, the Administrators,
// TrustedInstaller or the account the process runs as, which is SYSTEM for the service) and
// be writable by nobody else (on Windows: no other account is granted a right to write,
// delete, rename or re-permission it, or for a folder to add entries, except a volume's root
// folder, where every user may add folders of their own). A folder everyone may write to passes
// only with the sticky bit (as /tmp), where nobody may rename or remove what is not theirs;
// symbolic links on the way are followed, and both the links' folders and the target's are
// checked. Errors: "<path> belongs to uid <n>, not root", "<path> can be changed by others
// than root" or the system's text.
Status verifyRootOnly(const std::filesystem::path& path);

// Creates the state directory as createPrivateDirectories does, making sure it is one the
// service made. On Windows a folder (or link, or file) already at dir that does not carry
// what the service gives its own (state_dir_win32.h) was made by someone else, who may still
// hold handles into it: it is moved aside, to "<dir>.foreign-<UTC time>-<process id>" beside
// it, and dir is made anew; where the file system keeps no folder's security (Wine), no folder
// can show who made it nor keep anyone out, and the one there is kept. On Linux, where the
// directory's parents belong to root alone, it only creates. Errors: "checking <dir>: …",
// "moving aside <dir>: <system's text>" (a folder in which another process holds a file open
// cannot be renamed) or the system's text.
Status makeStateDirectory(const std::filesystem::path& dir);

// Takes over what an ordinary user may have placed inside the state directory before it was
// locked down, at any depth: symbolic links and other reparse points, and files with more
// than one name (a hard link to a file elsewhere), and FIFOs, sockets and device nodes, are
// removed; every other entry gets the
// service's owner and the directory's inherited rights (0700 for folders and 0600 for the
// rest on Linux). Links are never followed. Errors: "taking over <path>: <system's text>".
Status takeOverEntries(const std::filesystem::path& dir);

}  // namespace zemora::platform
