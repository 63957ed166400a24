# Every file of ui/ becomes an RCDATA resource of one generated .rc, with a name table beside them,
# so PimbelClean.exe and the devhost carry the same bytes. Use: pimbel_embed_ui(<target>).
include_guard(GLOBAL)

# The name table's resource id; src/page/asset_table.h holds the same number.
set(_table_id 100)
set(_dir ${CMAKE_BINARY_DIR}/generated)

file(GLOB_RECURSE _ui_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/*)
list(SORT _ui_files)
set(_table "")
set(_rc "// Generated from ui/ by cmake/ui_assets.cmake.\n${_table_id} RCDATA \"${_dir}/ui_assets.txt\"\n")
set(_id ${_table_id})
set(PIMBEL_UI_FILES "")
foreach(_file ${_ui_files})
  file(RELATIVE_PATH _name ${CMAKE_SOURCE_DIR}/ui ${_file})
  # Editor and system files (".x.swp", ".DS_Store") are no part of the page.
  if(_name MATCHES "(^|/)\\.")
    continue()
  endif()
  if(_name MATCHES "[\"\t\n\\\\]" OR _file MATCHES "[\"\\\\]")
    message(FATAL_ERROR "ui/${_name}: quotation marks, tabs and backslashes cannot be embedded")
  endif()
  math(EXPR _id "${_id} + 1")
  string(APPEND _table "${_id}\t${_name}\n")
  string(APPEND _rc "${_id} RCDATA \"${_file}\"\n")
  list(APPEND PIMBEL_UI_FILES ${_file})
endforeach()
# CONFIGURE rewrites only on change, so an unchanged ui/ rebuilds nothing.
file(CONFIGURE OUTPUT ${_dir}/ui_assets.txt CONTENT "${_table}")
file(CONFIGURE OUTPUT ${_dir}/ui_assets.rc CONTENT "${_rc}")
# Global, as this file runs once but its function is called from several folders.
set_property(GLOBAL PROPERTY pimbel_ui_rc ${_dir}/ui_assets.rc)
set_property(GLOBAL PROPERTY pimbel_ui_inputs ${PIMBEL_UI_FILES} ${_dir}/ui_assets.txt)

function(pimbel_embed_ui target)
  get_property(rc GLOBAL PROPERTY pimbel_ui_rc)
  get_property(inputs GLOBAL PROPERTY pimbel_ui_inputs)
  target_sources(${target} PRIVATE ${rc})
  # windres reads the files themselves: a changed file must rebuild the resource object.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${inputs}")
endfunction()
