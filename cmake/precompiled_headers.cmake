# Precompiled headers. Every batch of the build parsed the same standard,
# Qt and GoogleTest headers again, several seconds a batch on a sanitized
# build (a test batch: 18.6 s compiled as before, 10.6 s with them
# precompiled). Targets compiled alike share one precompiled header: a
# target is of one of a few kinds, by whether it is harness code (tests and
# benchmarks, compiled without optimisation), whether Qt's compile options
# reach it, and whether it is a test or a benchmark program. Each kind's
# header is made once, by a target of its own that is compiled as that kind
# is, and the kind's targets include it first.

# The headers of each part of a kind: what most sources of that kind
# include. Qt's only where Qt is compiled in already: its keyword macros
# (slots, signals) would clash with names in the code that has no Qt.
set(ORVANTA_PCH_STANDARD
  <algorithm> <array> <cmath> <cstdint> <cstdlib> <cstring> <filesystem>
  <functional> <map> <memory> <optional> <span> <string> <string_view>
  <utility> <vector>)
set(ORVANTA_PCH_QT_CORE <QObject> <QString>)
set(ORVANTA_PCH_QT_GUI ${ORVANTA_PCH_QT_CORE} <QImage> <QPainter>)
set(ORVANTA_PCH_QT_WIDGETS ${ORVANTA_PCH_QT_GUI}
  <QApplication> <QDialog> <QLabel> <QPushButton> <QVBoxLayout> <QWidget>)
set(ORVANTA_PCH_TEST <gtest/gtest.h> <fstream>)
set(ORVANTA_PCH_BENCH <benchmark/benchmark.h>)

# Every target defined in DIR and the folders below it.
function(orvanta_pch_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvanta_pch_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether LIBRARY, as linked by a target, brings that target the usage
# requirements of NEEDLE (a name match): through its name or through what
# its interface links. A private link of a static library
# ($<LINK_ONLY:...>) brings none.
function(orvanta_pch_brings library needle out)
  # Each library's answer is kept: the same libraries are asked about
  # again for every target that links them.
  string(MAKE_C_IDENTIFIER "orvanta_pch_${library}_${needle}" memo)
  get_property(known GLOBAL PROPERTY ${memo} SET)
  if(known)
    get_property(found GLOBAL PROPERTY ${memo})
    set(${out} ${found} PARENT_SCOPE)
    return()
  endif()
  set(found FALSE)
  if(library MATCHES "${needle}")
    set(found TRUE)
  elseif(TARGET ${library})
    get_target_property(aliased ${library} ALIASED_TARGET)
    if(aliased)
      set(library ${aliased})
    endif()
    get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
    orvanta_pch_any_brings("${interface}" "${needle}" found)
  endif()
  set_property(GLOBAL PROPERTY ${memo} ${found})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether any of LIBRARIES, as a target links them, brings it NEEDLE's usage
# requirements.
function(orvanta_pch_any_brings libraries needle out)
  set(found FALSE)
  foreach(library IN LISTS libraries)
    if(library AND NOT library MATCHES "^\\$<LINK_ONLY:")
      orvanta_pch_brings(${library} "${needle}" library_found)
      if(library_found)
        set(found TRUE)
        break()
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether NEEDLE's usage requirements reach TARGET's own compiles.
function(orvanta_pch_reaches target needle out)
  get_target_property(links ${target} LINK_LIBRARIES)
  orvanta_pch_any_brings("${links}" "${needle}" found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The target that makes KIND's header, compiled as the kind's targets are.
function(orvanta_pch_donor kind harness qt part)
  set(donor orvanta_pch_${kind})
  if(TARGET ${donor})
    return()
  endif()
  add_library(${donor} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_donor.cpp)
  set_target_properties(${donor} PROPERTIES UNITY_BUILD OFF)
  set(headers ${ORVANTA_PCH_STANDARD})
  if(harness)
    orvanta_harness_options(${donor})
  endif()
  # The compiler takes a header only where every macro defined as it was
  # made is defined alike: Qt's module macros (QT_WIDGETS_LIB) make the
  # module the kind's.
  if(NOT qt STREQUAL "none")
    target_link_libraries(${donor} PRIVATE Qt6::${qt})
    string(TOUPPER ${qt} module)
    list(APPEND headers ${ORVANTA_PCH_QT_${module}})
  endif()
  if(part STREQUAL "test")
    target_link_libraries(${donor} PRIVATE GTest::gtest)
    list(APPEND headers ${ORVANTA_PCH_TEST})
  elseif(part STREQUAL "bench")
    target_link_libraries(${donor} PRIVATE benchmark::benchmark)
    list(APPEND headers ${ORVANTA_PCH_BENCH})
  endif()
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

# Gives every C++ target below the source folder its kind's precompiled
# header.
function(orvanta_precompile_headers)
  # Qt's modules and the test libraries seen from here, for their links.
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network PrintSupport Svg Test)
  # The recognition benchmark links GTest too: a build of the benchmarks
  # without the tests needs it found here as well.
  if(ORVANTA_TESTS OR ORVANTA_BENCH)
    find_package(GTest REQUIRED)
  endif()
  if(ORVANTA_BENCH)
    find_package(benchmark REQUIRED)
  endif()
  orvanta_pch_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    if(NOT sources)
      continue()
    endif()
    # Flags from pkg-config (-pthread defines _REENTRANT, which the
    # standard headers ask about) would make the compiler refuse the header.
    orvanta_pch_reaches(${target} "^PkgConfig::" configured)
    if(configured)
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    set(harness FALSE)
    if("-O0" IN_LIST options)
      set(harness TRUE)
    endif()
    set(qt none)
    foreach(module IN ITEMS Core Gui Widgets)
      orvanta_pch_reaches(${target} "^Qt6::${module}$" reached)
      if(reached)
        set(qt ${module})
      endif()
    endforeach()
    orvanta_pch_reaches(${target} "^GTest::" test)
    orvanta_pch_reaches(${target} "^benchmark::" bench)
    set(kind lib)
    if(harness)
      set(kind harness)
    endif()
    string(APPEND kind _qt${qt})
    set(part none)
    if(test)
      set(part test)
    elseif(bench)
      set(part bench)
    endif()
    string(APPEND kind _${part})
    orvanta_pch_donor(${kind} ${harness} ${qt} ${part})
    target_precompile_headers(${target} REUSE_FROM orvanta_pch_${kind})
    # A header the compiler refuses all the same (a flag of a library this
    # list cannot see) is read as text: slower, never wrong.
    target_compile_options(${target} PRIVATE -Wno-error=invalid-pch)
  endforeach()
endfunction()
