# Shared settings of the project's scripts. Source it; do not run it.
ZEMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ZEMORA_BUILD=${ZEMORA_BUILD:-$ZEMORA_ROOT/build}
ZEMORA_JOBS=${ZEMORA_JOBS:-$(nproc)}
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$ZEMORA_BUILD/wine-prefix}

# Configures and builds the host (Linux) tree.
zemora_build_linux() {
  cmake -S "$ZEMORA_ROOT" -B "$ZEMORA_BUILD/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$ZEMORA_BUILD/linux" -j "$ZEMORA_JOBS"
}

# Builds the service alone in its Release configuration: its optimiser finds warnings (errors
# here) that the development trees' RelWithDebInfo does not.
zemora_build_release_service() {
  cmake -S "$ZEMORA_ROOT" -B "$ZEMORA_BUILD/release-service" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZEMORA_BUILD_APP=OFF -DBUILD_TESTING=OFF "$@"
  cmake --build "$ZEMORA_BUILD/release-service" -j "$ZEMORA_JOBS" --target zemora-service fake-tunnel
}

# The clang++ the fuzz tree builds with: 16 where it is there (Debian 12's clang 14 cannot use
# libstdc++ 12's std::expected), else the default one.
zemora_fuzz_compiler() {
  command -v clang++-16 || command -v clang++
}

# Configures the fuzz tree with clang and builds its fuzz targets alone.
zemora_build_fuzz() {
  local cxx
  cxx=$(zemora_fuzz_compiler) || return 1
  CC=${cxx/clang++/clang} CXX=$cxx cmake -S "$ZEMORA_ROOT" -B "$ZEMORA_BUILD/fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMORA_BUILD_FUZZ=ON -DZEMORA_STATIC_SERVICE=OFF "$@"
  cmake --build "$ZEMORA_BUILD/fuzz" -j "$ZEMORA_JOBS" --target zemora_fuzzers
}

# Configures and builds the Windows tree with mingw-w64, against the Windows Qt and libraries
# that scripts/windows-toolchain makes ready (in its cache folder, outside the tree).
zemora_build_windows() {
  local toolchain tree=$ZEMORA_BUILD/windows
  toolchain=$("$ZEMORA_ROOT/scripts/windows-toolchain")
  local qt_toolchain=$toolchain/qt/windows/lib/cmake/Qt6/qt.toolchain.cmake
  # A tree configured with another toolchain file (the plain mingw one of earlier runs, or
  # another cache) starts again: CMake keeps the first toolchain of a tree.
  if [ -f "$tree/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt_toolchain" "$tree/CMakeCache.txt"; then
    rm -rf "$tree/CMakeCache.txt" "$tree/CMakeFiles"
  fi
  cmake -S "$ZEMORA_ROOT" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$ZEMORA_ROOT/cmake/mingw-w64.cmake" \
    -DQT_HOST_PATH="$toolchain/qt/host" -DQT_HOST_PATH_CMAKE_DIR="$toolchain/qt/host/lib/cmake" \
    -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$toolchain/deps" "$@"
  cmake --build "$tree" -j "$ZEMORA_JOBS"
}

# Makes the project's own Wine prefix once, quietly.
zemora_wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  # One persistent server for the whole run: ctest starts a Wine process per test, and
  # without it each start pays for a new wineserver.
  wineserver -p >/dev/null 2>&1 || true
  # Start Wine's own background processes now, detached from any output pipe: started by
  # the first test instead, they would inherit the pipe CTest reads that test's output from
  # and keep it open for as long as the persistent server lives. Their output, and that of
  # every service the service manager starts, goes to wine-services.log: Wine reports a
  # service process that crashes there ("Unhandled page fault ..."), and the service
  # manager tests read it.
  /usr/lib/wine/wine64 cmd /c exit </dev/null >>"$WINEPREFIX/wine-services.log" 2>&1 || true
}

# Ends every Wine process of the project's prefix.
zemora_wine_stop() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
}
