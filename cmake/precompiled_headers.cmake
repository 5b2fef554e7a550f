# Precompiled headers shared between targets.
#
# Every batch of the unity build parses the standard library's headers, and
# GoogleTest's and Qt's where its target uses them, once more. Each kind of
# target therefore reuses one header precompiled once for all of its kind
# (REUSE_FROM), made by a small target of its own with the same settings.
# A precompiled header is used only where it was made with the settings of
# the compile (GCC's -Winvalid-pch, an error with -Werror, says when not):
# position-independent code (whatever Qt's usage reaches and loadable
# modules are PIC, everything else PIE), the optimisation of test code
# (-O0), and whether Qt or GoogleTest is used. Qt's headers go only into
# targets that link Qt themselves: they define `slots` and `signals` as
# macros, which code of its own may use as names.
#
# ccache caches such compiles only when told that a precompiled header may
# hide a definition (pch_defines) or a time macro (time_macros) from it, and
# that the header it uses was made just before (include_file_mtime and
# _ctime). Where the build compiles through ccache, the targets given a
# header compile through ccache with those added to whatever else the
# user's configuration allows.
#
# orvanta_precompile_headers() is called once, after every target is made.

option(ORVANTA_PCH "Compile the common headers once for every kind of target" ON)

set(ORVANTA_PCH_STANDARD_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <filesystem> <fstream> <functional> <map> <memory> <optional>
  <set> <span> <sstream> <string> <string_view> <utility> <vector>)
set(ORVANTA_PCH_QT_HEADERS
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox>
  <QFile> <QGuiApplication> <QImage> <QLabel> <QLineEdit> <QMenu>
  <QPainter> <QPointer> <QPushButton> <QSpinBox> <QString> <QTimer>
  <QVBoxLayout> <QWidget>)
set(ORVANTA_PCH_GTEST_HEADERS <gtest/gtest.h>)
# Imported libraries whose usage brings definitions of their own (pkg-config
# passes on -D flags such as _DEFAULT_SOURCE, which change what the standard
# headers declare): a target they reach compiles without a shared header.
set(ORVANTA_PCH_OWN_DEFINITIONS "^PkgConfig::")
# A kind of target gets a header of its own only when its targets have this
# many batches between them; fewer do not repay the header's own compile.
set(ORVANTA_PCH_MIN_BATCHES 4)

# Every target made in `dir` and the folders below it.
function(_orvanta_pch_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _orvanta_pch_targets_in(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The libraries whose usage requirements (include folders, definitions,
# position-independent code) reach `target`: those it links, and through
# them those they link other than privately ($<LINK_ONLY:...>); as target
# names and plain names.
function(_orvanta_pch_usage_closure target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    set(links "")
    if(current STREQUAL target)
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS links interface)
      if(item MATCHES "NOTFOUND$" OR item MATCHES "^\\$<LINK_ONLY:")
        continue()
      endif()
      # $<TARGET_NAME_IF_EXISTS:name> and the like: the name inside.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
      if(NOT item MATCHES "[$<>]")
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The kind of `target` ("pie-O0-qt-gtest", ...) and its number of batches;
# no kind for a target that compiles no C++.
function(_orvanta_pch_kind target kind_out batches_out)
  set(${kind_out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(imported OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
  list(LENGTH sources count)
  if(count EQUAL 0)
    return()
  endif()

  _orvanta_pch_usage_closure(${target} used)
  get_target_property(direct ${target} LINK_LIBRARIES)
  set(qt_anywhere OFF)
  set(gtest OFF)
  foreach(item IN LISTS used)
    if(item MATCHES "^GTest::")
      set(gtest ON)
    elseif(item MATCHES "^Qt6?::")
      set(qt_anywhere ON)
    elseif(item MATCHES "${ORVANTA_PCH_OWN_DEFINITIONS}")
      return()
    endif()
  endforeach()
  set(qt_direct OFF)
  foreach(item IN LISTS direct)
    if(item MATCHES "^Qt6?::")
      set(qt_direct ON)
    endif()
  endforeach()

  # Qt's usage asks for -fPIC, executables included. GCC makes
  # position-independent executables unless told otherwise, so executables
  # and libraries without -fPIC share one kind.
  if(type MATCHES "^(MODULE|SHARED)_LIBRARY$" OR qt_anywhere)
    set(code pic)
  else()
    set(code pie)
  endif()
  get_target_property(options ${target} COMPILE_OPTIONS)
  set(opt "")
  if("-O0" IN_LIST options)
    set(opt "-O0")
  endif()
  set(kind "${code}${opt}")
  if(qt_direct)
    string(APPEND kind "-qt")
  endif()
  if(gtest)
    string(APPEND kind "-gtest")
  endif()

  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  if(unity AND batch GREATER 0)
    math(EXPR batches "(${count} + ${batch} - 1) / ${batch}")
  elseif(unity)
    set(batches 1)
  else()
    set(batches ${count})
  endif()
  set(${kind_out} ${kind} PARENT_SCOPE)
  set(${batches_out} ${batches} PARENT_SCOPE)
endfunction()

# The target that makes the header of `kind`, made here.
function(_orvanta_pch_carrier kind out)
  set(name orvanta_pch_${kind})
  string(REPLACE "-" "_" name ${name})
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own target.\n")
  add_library(${name} STATIC ${source})
  if(kind MATCHES "^pic")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  set(headers ${ORVANTA_PCH_STANDARD_HEADERS})
  if(kind MATCHES "-O0")
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(kind MATCHES "-qt")
    # Qt's folders without its definitions: a header made under a definition
    # is refused where it is missing, and each module used defines its own
    # QT_<MODULE>_LIB, which none of these headers reads.
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    foreach(module IN ITEMS Platform Core Gui Widgets)
      target_include_directories(${name} SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    list(APPEND headers ${ORVANTA_PCH_QT_HEADERS})
  endif()
  if(kind MATCHES "-gtest")
    find_package(GTest REQUIRED)
    target_link_libraries(${name} PRIVATE GTest::gtest)
    list(APPEND headers ${ORVANTA_PCH_GTEST_HEADERS})
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF EXCLUDE_FROM_ALL ON)
  target_precompile_headers(${name} PRIVATE ${headers})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# The launcher of the compiles that use a precompiled header: the build's
# own, with ccache's sloppiness for precompiled headers added when it is
# ccache.
function(_orvanta_pch_launcher out)
  set(launcher "${CMAKE_CXX_COMPILER_LAUNCHER}")
  list(GET launcher -1 program)
  if(NOT program MATCHES "(^|/)ccache$")
    set(${out} "${launcher}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${program} --get-config sloppiness
                  OUTPUT_VARIABLE sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(sloppiness "")
  endif()
  string(REPLACE "," ";" sloppiness "${sloppiness}")
  list(APPEND sloppiness pch_defines time_macros include_file_mtime include_file_ctime)
  list(REMOVE_DUPLICATES sloppiness)
  list(REMOVE_ITEM sloppiness "")
  list(JOIN sloppiness "," sloppiness)
  set(${out} env "CCACHE_SLOPPINESS=${sloppiness}" ${launcher} PARENT_SCOPE)
endfunction()

function(orvanta_precompile_headers)
  # The kinds follow GCC's rules for a header's use; other compilers (clang
  # for the fuzz targets) compile without.
  if(NOT ORVANTA_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _orvanta_pch_launcher(launcher)
  _orvanta_pch_targets_in(${PROJECT_SOURCE_DIR} targets)
  set(kinds "")
  foreach(target IN LISTS targets)
    _orvanta_pch_kind(${target} kind batches)
    if(kind STREQUAL "")
      continue()
    endif()
    list(APPEND kinds ${kind})
    list(APPEND targets_of_${kind} ${target})
    if(NOT DEFINED batches_of_${kind})
      set(batches_of_${kind} 0)
    endif()
    math(EXPR batches_of_${kind} "${batches_of_${kind}} + ${batches}")
  endforeach()
  list(REMOVE_DUPLICATES kinds)
  foreach(kind IN LISTS kinds)
    if(batches_of_${kind} LESS ORVANTA_PCH_MIN_BATCHES)
      continue()
    endif()
    _orvanta_pch_carrier(${kind} carrier)
    foreach(target IN LISTS carrier targets_of_${kind})
      if(NOT target STREQUAL carrier)
        target_precompile_headers(${target} REUSE_FROM ${carrier})
      endif()
      if(launcher)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
      endif()
    endforeach()
  endforeach()
endfunction()
