# Warnings are errors in the project's own targets (never in third-party code).
function(zemora_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wnon-virtual-dtor -Wold-style-cast -Werror)
endfunction()
