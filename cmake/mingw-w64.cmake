# Cross-compiles the service and the app's pipe client for 64-bit Windows with the
# posix-threads flavour of mingw-w64 (it has std::jthread and <expected>).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static linking: Wine then needs none of the compiler's runtime DLLs.
# In C++23 mode GCC 12's <typeinfo> makes type_info::operator== inline, while the static
# libstdc++ still defines it out of line (tinfo.o): both are the same function, so the
# duplicate is let through instead of failing every link that uses std::function.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--allow-multiple-definition")

include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
