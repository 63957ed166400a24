# Header-only libraries from Debian packages, staged into a build-local folder so the cross
# build never sees /usr/include (it would shadow MinGW's C library headers).
set(PIMBEL_STAGE_INCLUDE ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${PIMBEL_STAGE_INCLUDE})
foreach(dir nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run ./x to install the build packages")
  endif()
  if(NOT EXISTS ${PIMBEL_STAGE_INCLUDE}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${PIMBEL_STAGE_INCLUDE}/${dir} SYMBOLIC)
  endif()
endforeach()
target_include_directories(pimbel_options SYSTEM INTERFACE ${PIMBEL_STAGE_INCLUDE})

# GoogleTest from Debian's source package, built with our toolchain.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
