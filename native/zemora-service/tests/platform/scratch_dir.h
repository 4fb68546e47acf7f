#pragma once

// The scratch directory of the platform the tests are built for, for test files shared by both.
#ifdef _WIN32
#include "scratch_dir_win32.h"
#else
#include "scratch_dir_posix.h"
#endif
