# The source of the editor widget: Debian's package of this QScintilla version, whose upstream
# archive has this SHA-256, fetched by scripts/fetch-qscintilla-source into build/deps/.
# Included by cmake/qscintilla.cmake; run on its own (`cmake -P`, which `make fetch-qscintilla`
# does) it fetches the archive into build/deps/ and says whether it could.
set(VELK_QSCINTILLA_DEBIAN_VERSION 2.13.3+dfsg-3)
set(VELK_QSCINTILLA_SHA256 ac0ad6e9fe452b56d8b6fd887a685edde4494b76ce40535a13073bcd45befdf1)

get_filename_component(velk_source_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
string(REGEX REPLACE "-[^-]*$" "" velk_qscintilla_upstream_version ${VELK_QSCINTILLA_DEBIAN_VERSION})
set(velk_qscintilla_default_archive
  ${velk_source_root}/build/deps/qscintilla2_${velk_qscintilla_upstream_version}.orig.tar.gz)

# Fetches the archive to <archive>; <error_var> is empty then, else it says in one line why not.
function(velk_fetch_qscintilla_source archive error_var)
  execute_process(
    COMMAND ${velk_source_root}/scripts/fetch-qscintilla-source ${VELK_QSCINTILLA_DEBIAN_VERSION}
      ${VELK_QSCINTILLA_SHA256} ${archive}
    RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  if(result EQUAL 0)
    set(${error_var} "" PARENT_SCOPE)
  else()
    # The script says why on its last line.
    string(STRIP "${error}" error)
    string(REGEX REPLACE ".*\n" "" error "${error}")
    if(error STREQUAL "")
      set(error "scripts/fetch-qscintilla-source failed (${result})")
    endif()
    set(${error_var} "${error}" PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  velk_fetch_qscintilla_source(${velk_qscintilla_default_archive} error)
  if(NOT error STREQUAL "")
    message(NOTICE "QScintilla ${VELK_QSCINTILLA_DEBIAN_VERSION} not fetched: ${error}")
    # The one way to end a script with a failure; the line above says why.
    message(FATAL_ERROR "")
  endif()
  message(NOTICE "QScintilla ${VELK_QSCINTILLA_DEBIAN_VERSION}: ${velk_qscintilla_default_archive}")
endif()
