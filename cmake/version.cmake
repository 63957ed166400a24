# The version is written once, in project(): the C++ definition, the resource script and the
# manifest are generated from it, and the page's copies (package.json, the page script and document) are
# checked against it here, so a release cannot carry two versions.
include_guard(GLOBAL)

set(_generated ${CMAKE_BINARY_DIR}/generated)
set(PIMBEL_VERSION_SOURCE ${_generated}/app_identity.cpp)
configure_file(${CMAKE_SOURCE_DIR}/src/core/app_identity.cpp.in ${PIMBEL_VERSION_SOURCE} @ONLY)
if(WIN32)
  set(PIMBEL_RESOURCES ${CMAKE_SOURCE_DIR}/resources)
  set(PIMBEL_MANIFEST ${_generated}/app.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/resources/app.manifest.in ${PIMBEL_MANIFEST} @ONLY)
  set(PIMBEL_RESOURCE_SCRIPT ${_generated}/app.rc)
  configure_file(${CMAKE_SOURCE_DIR}/resources/app.rc.in ${PIMBEL_RESOURCE_SCRIPT} @ONLY)
endif()

file(READ ${CMAKE_SOURCE_DIR}/package.json _package)
string(JSON _package_version GET "${_package}" version)
if(NOT _package_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "package.json says version ${_package_version}; the project is ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/package.json)

# The page carries the version itself, as demo mode has no back end to ask: every APP_VERSION of
# its scripts (there must be one) and the version its document shows.
file(GLOB_RECURSE _page_files ${CMAKE_SOURCE_DIR}/ui/*.js ${CMAKE_SOURCE_DIR}/ui/*.mjs
     ${CMAKE_SOURCE_DIR}/ui/*.html)
set(_script_copies 0)
foreach(_file ${_page_files})
  file(READ ${_file} _text)
  file(RELATIVE_PATH _name ${CMAKE_SOURCE_DIR} ${_file})
  string(REGEX MATCHALL "APP_VERSION = '[^']*'" _script "${_text}")
  string(REGEX MATCHALL "class=\"ver\">v[^<]*<" _document "${_text}")
  list(LENGTH _script _count)
  math(EXPR _script_copies "${_script_copies} + ${_count}")
  # Both forms reduce to the version alone.
  list(TRANSFORM _script REPLACE "^APP_VERSION = '(.*)'$" "\\1")
  list(TRANSFORM _document REPLACE "^class=\"ver\">v(.*)<$" "\\1")
  foreach(_version ${_script} ${_document})
    if(NOT _version STREQUAL PROJECT_VERSION)
      message(FATAL_ERROR "${_name} says version ${_version}; the project is ${PROJECT_VERSION}")
    endif()
  endforeach()
  if(_script OR _document)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
  endif()
endforeach()
if(_script_copies EQUAL 0)
  message(FATAL_ERROR "ui/: no APP_VERSION = '${PROJECT_VERSION}' found for the page")
endif()
