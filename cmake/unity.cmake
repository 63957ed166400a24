# Unity builds: most of a unit's compile time goes to parsing the standard library, nlohmann/json
# and GoogleTest, so several source files of a target are compiled as one unit that parses them once.
#
# A file's unit is fixed by its own path (a hash of it picks one of the target's BUCKETS), never by
# its neighbours: adding, removing or renaming a file moves no other file to another unit, and every
# build (host, host-tsan, windows, fuzz) groups the same files alike, whatever subset it compiles.
#
# Files of one unit share their namespaces, so two file-local helpers of the same name (in an
# unnamed namespace or `static`) collide: "redefinition of 'pimbel::x::{anonymous}::name'", with the
# two files named in the notes. Resolve it by giving the helpers names that say what each does, or,
# when they are the same thing, by keeping one copy in a shared header. Configuring with
# -DPIMBEL_UNITY_BUILD=OFF compiles every file alone (to check that a file includes all it uses).
include_guard(GLOBAL)

option(PIMBEL_UNITY_BUILD "Compile several source files of a target as one unit" ON)

# pimbel_unity_build(<target> BUCKETS <n>): groups the target's C and C++ sources below the source
# tree into at most <n> units. Changing <n> regroups every file; aim for about eight files a unit.
function(pimbel_unity_build target)
  cmake_parse_arguments(ARG "" "BUCKETS" "" ${ARGN})
  if(NOT PIMBEL_UNITY_BUILD)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_target_dir ${target} SOURCE_DIR)
  foreach(_source ${_sources})
    if(NOT _source MATCHES "\\.(c|cc|cpp|cxx)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${_source})
      set(_source ${_target_dir}/${_source})
    endif()
    # Generated sources (under the build folder) are compiled alone: their paths differ by checkout.
    file(RELATIVE_PATH _relative ${CMAKE_SOURCE_DIR} ${_source})
    if(_relative MATCHES "^\\.\\./" OR _relative MATCHES "^build/")
      continue()
    endif()
    string(MD5 _hash ${_relative})
    string(SUBSTRING ${_hash} 0 7 _hash)
    math(EXPR _bucket "0x${_hash} % ${ARG_BUCKETS}")
    set_source_files_properties(${_source} TARGET_DIRECTORY ${target}
                                PROPERTIES UNITY_GROUP ${target}_${_bucket})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
