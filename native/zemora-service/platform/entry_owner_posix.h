#pragma once

#include <sys/types.h>

#include <string>

#include "../error.h"

namespace zemora::platform {

// The entries below the open folder dirFd (named path in errors), at any depth, taken over
// as takeOverEntries says but for the owner uid and gid. Every step goes through a descriptor
// of the folder it is in, so no link on the way is followed.
Status giveEntriesTo(int dirFd, const std::string& path, uid_t uid, gid_t gid);

}  // namespace zemora::platform
