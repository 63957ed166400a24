# Wine tests: the test files of a folder are compiled into one executable, and each file is one
# CTest entry that runs only the suites the file defines, so a file's tests still run alone, in the
# prefix and with the runner chosen for them.
include_guard(GLOBAL)

# pimbel_wine_test(<test> <executable> <source> RUNNER <command...>): adds the CTest entry <test>,
# which runs <executable> with <command...> in front, on the suites that <source> defines.
function(pimbel_wine_test test executable source)
  cmake_parse_arguments(ARG "" "" "RUNNER" ${ARGN})
  # Suites are named on the line that opens each test: TEST(Suite, Name) or TEST_F(Suite, Name).
  file(STRINGS ${source} _lines REGEX "^TEST(_F)?\\( *[A-Za-z0-9_]+,")
  set(_suites "")
  foreach(_line ${_lines})
    string(REGEX REPLACE "^TEST(_F)?\\( *([A-Za-z0-9_]+),.*" "\\2" _suite "${_line}")
    list(APPEND _suites ${_suite})
  endforeach()
  list(REMOVE_DUPLICATES _suites)
  if(NOT _suites)
    message(FATAL_ERROR "${source} defines no test suite that its CTest entry could run")
  endif()
  # A suite of two files would run in both files' entries.
  foreach(_suite ${_suites})
    get_property(_owner GLOBAL PROPERTY pimbel_wine_suite_${executable}_${_suite})
    if(_owner)
      message(FATAL_ERROR "test suite ${_suite} is defined in ${_owner} and in ${source}: rename one")
    endif()
    set_property(GLOBAL PROPERTY pimbel_wine_suite_${executable}_${_suite} ${source})
  endforeach()
  list(TRANSFORM _suites APPEND ".*")
  list(JOIN _suites ":" _filter)
  add_test(NAME ${test} COMMAND ${ARG_RUNNER} $<TARGET_FILE:${executable}> --gtest_filter=${_filter})
endfunction()
