# Puts beside the Windows executables of one folder what they need to run: the Qt DLLs and
# ICU's, the compiler's runtime DLLs that the Qt DLLs import, the platform, TLS, network and
# image plugins, and the QML modules the views import, with a qt.conf that names them.
# Everything comes from the Windows toolchain (scripts/windows-toolchain) or the compiler;
# system DLLs are left to Windows (or Wine).
#   cmake -DDIR=... -DQT_PREFIX=... -DDEPS_PREFIX=... -DOBJDUMP=...
#         -DCOMPILER_RUNTIME_DIR=... -DTHREADS_RUNTIME_DIR=...
#         -DSTAMP=... -P windows-deploy.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var DIR QT_PREFIX DEPS_PREFIX OBJDUMP COMPILER_RUNTIME_DIR THREADS_RUNTIME_DIR STAMP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "windows-deploy: ${var} is not set")
    endif()
endforeach()

# Plugins by folder, and the QML modules (folders under qml/) that the views import.
set(plugin_files
    platforms/qwindows.dll platforms/qoffscreen.dll platforms/qminimal.dll
    tls/qschannelbackend.dll tls/qcertonlybackend.dll
    networkinformation/qnetworklistmanager.dll
    imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll
    styles/qmodernwindowsstyle.dll)
set(qml_modules
    QtQml QtQuick/Window QtQuick/Layouts QtQuick/Shapes QtQuick/Templates QtQuick/Effects
    QtQuick/Dialogs QtQuick/Controls/impl QtQuick/Controls/Basic QtQuick/Controls/Material)
# The files at the top of qml/QtQuick and qml/QtQuick/Controls (the modules themselves,
# without the other styles).
set(qml_module_roots QtQuick QtQuick/Controls)

set(binaries)
foreach(plugin IN LISTS plugin_files)
    get_filename_component(sub "${plugin}" DIRECTORY)
    file(MAKE_DIRECTORY "${DIR}/plugins/${sub}")
    file(COPY "${QT_PREFIX}/plugins/${plugin}" DESTINATION "${DIR}/plugins/${sub}")
    list(APPEND binaries "${DIR}/plugins/${plugin}")
endforeach()
foreach(module IN LISTS qml_modules)
    get_filename_component(parent "${module}" DIRECTORY)
    file(MAKE_DIRECTORY "${DIR}/qml/${parent}")
    file(COPY "${QT_PREFIX}/qml/${module}" DESTINATION "${DIR}/qml/${parent}")
endforeach()
foreach(root IN LISTS qml_module_roots)
    file(GLOB files LIST_DIRECTORIES false "${QT_PREFIX}/qml/${root}/*")
    file(COPY ${files} DESTINATION "${DIR}/qml/${root}")
endforeach()
file(GLOB_RECURSE qml_binaries "${DIR}/qml/*.dll")
list(APPEND binaries ${qml_binaries})
file(GLOB executables "${DIR}/*.exe")

# The DLLs they import, and the DLLs those import, found by name (Windows matches DLL names
# without regard to case) among the toolchain's and the compiler's; what is not found there
# must be Windows' own, which Wine provides.
foreach(dir "${QT_PREFIX}/bin" "${DEPS_PREFIX}/bin" "${COMPILER_RUNTIME_DIR}" "${THREADS_RUNTIME_DIR}")
    file(GLOB dlls "${dir}/*.dll")
    foreach(dll IN LISTS dlls)
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" name)
        if(NOT DEFINED "dll_${name}")
            set("dll_${name}" "${dll}")
        endif()
    endforeach()
endforeach()
set(pending ${executables} ${binaries})
set(seen)
while(pending)
    list(POP_FRONT pending binary)
    execute_process(COMMAND "${OBJDUMP}" -p "${binary}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "windows-deploy: cannot read the imports of ${binary}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(SUBSTRING "${import}" 10 -1 name)
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" name)
        if(name IN_LIST seen OR NOT DEFINED "dll_${name}")
            continue()
        endif()
        list(APPEND seen "${name}")
        file(COPY "${dll_${name}}" DESTINATION "${DIR}")
        list(APPEND pending "${dll_${name}}")
    endforeach()
endwhile()

file(WRITE "${DIR}/qt.conf" "[Paths]\nPrefix=.\nPlugins=plugins\nQmlImports=qml\n")
file(WRITE "${STAMP}" "")
