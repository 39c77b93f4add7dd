# Warnings for our own targets; applied per target so the toolkit's headers stay quiet.
function(loadmon_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
endfunction()
