# The Windows tree of the app: its executables (the app, its test suites and their helpers) go
# into one folder, and zemora_windows_deploy(<folder>) puts beside them what they need to run
# (see windows-deploy.cmake), after every one of them is linked.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# Where the compiler keeps the runtime DLLs (libstdc++, libgcc, winpthread) that the Qt DLLs
# import; our own executables link them statically.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE zemora_libstdcxx_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE zemora_winpthread_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(zemora_compiler_runtime_dir "${zemora_libstdcxx_dll}" DIRECTORY)
get_filename_component(zemora_winpthread_dir "${zemora_winpthread_dll}" DIRECTORY)
find_program(ZEMORA_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)

function(zemora_windows_deploy dir)
    # Every executable target of this folder and the folders below it.
    set(pending ${CMAKE_CURRENT_SOURCE_DIR})
    set(executables)
    while(pending)
        list(POP_FRONT pending source_dir)
        get_property(targets DIRECTORY ${source_dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "EXECUTABLE")
                list(APPEND executables ${target})
            endif()
        endforeach()
        get_property(subdirs DIRECTORY ${source_dir} PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${subdirs})
    endwhile()
    get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(qt_bin "${qt_core_dll}" DIRECTORY)
    get_filename_component(qt_prefix "${qt_bin}" DIRECTORY)
    add_custom_target(zemora_windows_deploy ALL
        COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DQT_PREFIX=${qt_prefix}
                -DDEPS_PREFIX=${QT_ADDITIONAL_PACKAGES_PREFIX_PATH} -DOBJDUMP=${ZEMORA_MINGW_OBJDUMP}
                -DCOMPILER_RUNTIME_DIR=${zemora_compiler_runtime_dir}
                -DTHREADS_RUNTIME_DIR=${zemora_winpthread_dir}
                -DSTAMP=${CMAKE_CURRENT_BINARY_DIR}/windows-deploy.stamp
                -P ${PROJECT_SOURCE_DIR}/cmake/windows-deploy.cmake
        COMMENT "Deploying Qt, its plugins and QML modules beside the Windows executables"
        VERBATIM)
    add_dependencies(zemora_windows_deploy ${executables})
endfunction()
