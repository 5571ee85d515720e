# The editor widget: QScintilla, built from Debian's source of the packaged version with one
# patch of ours. In a fixed-pitch font a run of printable ASCII needs no text shaping to be
# measured, and a line of it that is plainly narrower than the window needs no layout to be
# wrapped; lines are wrapped apart from the layout cache, and position lookups start where the
# last one ended. Without the patch, wrapping a 20 MB script shapes every line and keeps the
# program busy for seconds after opening it, and freezes a Ctrl+End for as long.
# -DVELK_PATCHED_QSCINTILLA=OFF links the installed library instead.
option(VELK_PATCHED_QSCINTILLA "Build QScintilla from source with the fixed-pitch measuring patch" ON)

if(NOT VELK_PATCHED_QSCINTILLA)
  find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
    PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 ${Qt6Widgets_INCLUDE_DIRS})
  find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)
  add_library(velk_qscintilla INTERFACE)
  target_include_directories(velk_qscintilla INTERFACE ${QSCINTILLA_INCLUDE_DIR})
  target_link_libraries(velk_qscintilla INTERFACE ${QSCINTILLA_LIBRARY})
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
# scripts/fetch-qscintilla-source (run by scripts/install-deps) puts Debian's source there.
set(VELK_QSCINTILLA_SOURCE ${CMAKE_SOURCE_DIR}/build/deps/qscintilla2_2.13.3+dfsg.orig.tar.gz
  CACHE FILEPATH "Debian's source archive of QScintilla 2.13.3")
if(NOT EXISTS ${VELK_QSCINTILLA_SOURCE})
  message(FATAL_ERROR "${VELK_QSCINTILLA_SOURCE} is missing: run scripts/install-deps")
endif()
# Our patches, applied in the order of their series file. The patched source goes to a folder
# named after the series and the patches, so that a changed patch is applied to a fresh copy of
# the source rather than over the old one.
set(velk_qscintilla_patches ${CMAKE_CURRENT_LIST_DIR}/qscintilla-patches)
file(STRINGS ${velk_qscintilla_patches}/series velk_qscintilla_series REGEX "^[^#]")
set(velk_qscintilla_patch_command)
set(velk_qscintilla_patch_sums)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${velk_qscintilla_patches}/series)
foreach(patch_name ${velk_qscintilla_series})
  set(patch_file ${velk_qscintilla_patches}/${patch_name})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_file})
  file(SHA256 ${patch_file} patch_sum)
  string(APPEND velk_qscintilla_patch_sums "${patch_name} ${patch_sum}\n")
  list(APPEND velk_qscintilla_patch_command COMMAND patch -p1 --forward --batch -i ${patch_file})
endforeach()
list(POP_FRONT velk_qscintilla_patch_command)
string(SHA256 velk_qscintilla_patch_hash "${velk_qscintilla_patch_sums}")
string(SUBSTRING ${velk_qscintilla_patch_hash} 0 12 velk_qscintilla_patch_hash)
include(FetchContent)
FetchContent_Declare(qscintilla_source
  URL file://${VELK_QSCINTILLA_SOURCE}
  URL_HASH SHA256=ac0ad6e9fe452b56d8b6fd887a685edde4494b76ce40535a13073bcd45befdf1
  SOURCE_DIR ${CMAKE_BINARY_DIR}/_deps/qscintilla-${velk_qscintilla_patch_hash}
  PATCH_COMMAND ${velk_qscintilla_patch_command}
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE)
FetchContent_GetProperties(qscintilla_source)
if(NOT qscintilla_source_POPULATED)
  FetchContent_Populate(qscintilla_source)
endif()

set(qsci ${qscintilla_source_SOURCE_DIR})
file(GLOB QSCINTILLA_SOURCES
  ${qsci}/src/*.cpp ${qsci}/src/*.h ${qsci}/src/Qsci/*.h
  ${qsci}/scintilla/src/*.cpp ${qsci}/scintilla/lexlib/*.cpp ${qsci}/scintilla/lexers/*.cpp)
list(FILTER QSCINTILLA_SOURCES EXCLUDE REGEX "MacPasteboardMime")
add_library(velk_qscintilla STATIC ${QSCINTILLA_SOURCES})
target_compile_definitions(velk_qscintilla PRIVATE SCINTILLA_QT SCI_LEXER INCLUDE_DEPRECATED_FEATURES)
target_include_directories(velk_qscintilla
  PRIVATE ${qsci}/src ${qsci}/scintilla/include ${qsci}/scintilla/lexlib ${qsci}/scintilla/src)
# Our code includes <Qsci/...>: these headers, before any installed copy of them.
target_include_directories(velk_qscintilla BEFORE INTERFACE ${qsci}/src)
# Optimised in debug builds too (sanitizers included): the tests open scripts of many megabytes.
target_compile_options(velk_qscintilla PRIVATE -w $<$<CONFIG:Debug>:-O1>)
target_link_libraries(velk_qscintilla PUBLIC Qt6::Widgets Qt6::PrintSupport)
