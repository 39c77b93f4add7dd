# Each library reaches the headers of its own folder and of the libraries it links, and no other.
# Its include root is a folder of its own in the build tree holding one link named after the source
# folder ("link" -> src/link), so "#include "link/frames.h"" works where loadmon_link is linked and
# fails to compile anywhere else: an include of a layer above is an error, not a habit.
#
# loadmon_include_root(<target> <folder> [HEADERS <h>...]): with HEADERS the folder holds links to
# just those headers, for a library that shares its source folder with another.
function(loadmon_include_root target folder)
  cmake_parse_arguments(R "" "" "HEADERS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  if(R_HEADERS)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${R_HEADERS})
      if(NOT EXISTS ${root}/${folder}/${header})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
      endif()
    endforeach()
  else()
    file(MAKE_DIRECTORY ${root})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    endif()
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
