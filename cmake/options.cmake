# Compiler options shared by every target of ours (not by third-party code).
add_library(pimbel_options INTERFACE)
target_compile_options(pimbel_options INTERFACE -Wall -Wextra -Werror)

set(PIMBEL_SANITIZE "" CACHE STRING "Sanitizers for host builds (address;undefined or thread)")

if(WIN32)
  target_compile_definitions(pimbel_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                                      _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  target_link_options(pimbel_options INTERFACE -static)
elseif(PIMBEL_SANITIZE)
  list(JOIN PIMBEL_SANITIZE "," _sanitizers)
  # Line tables are all a sanitizer's report needs, and a fifth less to compile than full debug
  # information.
  target_compile_options(pimbel_options INTERFACE -fsanitize=${_sanitizers} -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=all
                                                  $<$<CXX_COMPILER_ID:Clang>:-gline-tables-only>)
  target_link_options(pimbel_options INTERFACE -fsanitize=${_sanitizers})
endif()

# Builds that need only part of the portable code (the ThreadSanitizer and fuzzing builds) name the
# subsystem folders they need; the others are not compiled there at all.
set(PIMBEL_PORTABLE_FOLDERS "" CACHE STRING "Subsystem folders of the portable library (empty: all)")

# Adds sources to the portable library and, on Windows, Win32-only sources to the Win32 library.
# Each subsystem folder calls this once with paths relative to itself.
function(pimbel_sources)
  cmake_parse_arguments(ARG "" "" "PORTABLE;WIN32" ${ARGN})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(PIMBEL_PORTABLE_FOLDERS AND NOT _folder IN_LIST PIMBEL_PORTABLE_FOLDERS)
    return()
  endif()
  if(ARG_PORTABLE)
    target_sources(pimbel_portable PRIVATE ${ARG_PORTABLE})
  endif()
  if(WIN32 AND ARG_WIN32)
    target_sources(pimbel_win PRIVATE ${ARG_WIN32})
  endif()
endfunction()

# Adds every folder below the calling one that has a CMakeLists.txt, in name order.
function(pimbel_add_subfolders)
  file(GLOB _folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _folders)
  foreach(dir ${_folders})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
