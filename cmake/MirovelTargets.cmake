# Shared build settings and the helpers every folder uses, so no target
# repeats flags or test boilerplate.

add_library(mirovel_config INTERFACE)
target_compile_features(mirovel_config INTERFACE cxx_std_20)
target_compile_options(mirovel_config INTERFACE -Wall -Wextra -Wpedantic)
target_include_directories(mirovel_config INTERFACE ${CMAKE_SOURCE_DIR}/src)

# Qt targets additionally get strict string conversions.
add_library(mirovel_qt_config INTERFACE)
target_link_libraries(mirovel_qt_config INTERFACE mirovel_config)
target_compile_definitions(mirovel_qt_config INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# mirovel_add_library(<name> [QT] [PCH donor] SOURCES ... [PUBLIC libs...] [PRIVATE libs...])
# A static library for one subsystem folder. QT turns on automoc and the Qt settings. A dependency
# is PUBLIC only when one of the library's own headers includes it; everything else is PRIVATE, so
# a user of the library does not silently build on its internals. (LIBS, the older form, is PUBLIC.)
# The precompiled headers are the standard ones, Qt's, or the widgets' by what the library links;
# PCH names another donor.
function(mirovel_add_library name)
  cmake_parse_arguments(ARG "QT" "PCH" "SOURCES;PUBLIC;PRIVATE;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mirovel_add_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${name} PUBLIC mirovel_qt_config)
  else()
    target_link_libraries(${name} PUBLIC mirovel_config)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} ${ARG_LIBS} PRIVATE ${ARG_PRIVATE})
  if(NOT ARG_PCH)
    if(NOT ARG_QT)
      set(ARG_PCH mirovel_pch_std)
    elseif("Qt6::Widgets" IN_LIST ARG_PUBLIC OR "Qt6::Widgets" IN_LIST ARG_PRIVATE OR "Qt6::Widgets" IN_LIST ARG_LIBS)
      set(ARG_PCH mirovel_pch_widgets)
    else()
      set(ARG_PCH mirovel_pch_qt)
    endif()
  endif()
  mirovel_use_pch(${name} ${ARG_PCH})
  mirovel_use_unity(${name})
endfunction()

# _mirovel_register_test(<test> <program> <environment> <timeout> <shards>)
# Registers a test program with CTest, split into <shards> runs that each take every n-th test
# (GoogleTest's own sharding), so a long suite spreads over the machine's cores instead of being the
# run's critical path. Every shard is a separate process, with its own private PostgreSQL server where
# the suite starts one.
function(_mirovel_register_test test program environment timeout shards)
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${test}_${index} COMMAND ${program})
      set_tests_properties(${test}_${index} PROPERTIES
        ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
        TIMEOUT ${timeout})
    endforeach()
  else()
    add_test(NAME ${test} COMMAND ${program})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
  endif()
endfunction()

# mirovel_add_test_suite(<name> [QT] [DISPLAY] [SHARDS n] SOURCES ... [LIBS ...])
# One GoogleTest program registered with CTest (as n shards with SHARDS). QT suites get a main that
# creates a QApplication on the offscreen platform; DISPLAY suites (QT) run on a private X server of
# their own instead (tests/run-on-x-server: Xvfb without window manager or compositor), for what only
# a real window shows, and are skipped where xvfb-run is missing.
# The test programs' own sources are glue around the libraries they test: they are compiled for a
# quick build (-Og), while the libraries, whose speed the soak and PostgreSQL suites depend on, keep
# the build type's optimisation.
set(MIROVEL_TEST_COMPILE_OPTIONS -Og CACHE STRING "Extra compile options of the test programs' own sources")

# QtTest defines the test's build and source folders for QFINDTESTDATA, which no suite uses: they
# differ per folder and per clone, so they would keep every suite from sharing one precompiled header
# and from the compiler cache of another clone.
set(MIROVEL_QT_TEST_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

function(mirovel_add_test_suite name)
  cmake_parse_arguments(ARG "QT;DISPLAY" "SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name} PRIVATE ${MIROVEL_TEST_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE mirovel_test_support Qt6::Test)
    target_compile_options(${name} PRIVATE ${MIROVEL_QT_TEST_OPTIONS})
    mirovel_use_pch(${name} mirovel_pch_test_qt)
  else()
    target_link_libraries(${name} PRIVATE mirovel_config GTest::gtest_main)
    mirovel_use_pch(${name} mirovel_pch_test)
  endif()
  mirovel_use_unity(${name})
  if(ARG_DISPLAY)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/run-on-x-server $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;MIROVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 600 SKIP_RETURN_CODE 77)
  else()
    _mirovel_register_test(${name} ${name} "QT_QPA_PLATFORM=offscreen;MIROVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                           600 ${ARG_SHARDS})
  endif()
endfunction()

# mirovel_add_postgres_run(<suite> [SHARDS n])
# Registers a second CTest run of a QT suite against a private PostgreSQL server
# (the suite's main starts it; every test is skipped when PostgreSQL is missing).
function(mirovel_add_postgres_run suite)
  cmake_parse_arguments(ARG "" "SHARDS" "" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  _mirovel_register_test(${suite}_postgres ${suite}
    "QT_QPA_PLATFORM=offscreen;MIROVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};MIROVEL_TEST_STORE=postgresql"
    900 ${ARG_SHARDS})
endfunction()

# mirovel_add_benchmark(<name> SOURCES ... [LIBS ...] [PCH widgets|core|none])
# The program reuses one of the benchmarks' precompiled headers (bench/CMakeLists.txt): that of the
# programs that make widgets (the default), that of those on Qt Core alone (`core`; the widgets' one
# would not match their flags), or none for a program without Qt.
function(mirovel_add_benchmark name)
  cmake_parse_arguments(ARG "" "PCH" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirovel_config ${ARG_LIBS} benchmark::benchmark)
  if(NOT ARG_PCH OR ARG_PCH STREQUAL "widgets")
    mirovel_use_pch(${name} mirovel_pch_bench)
  elseif(ARG_PCH STREQUAL "core")
    mirovel_use_pch(${name} mirovel_pch_bench_core)
  elseif(NOT ARG_PCH STREQUAL "none")
    message(FATAL_ERROR "mirovel_add_benchmark(${name}): PCH is widgets, core or none, not ${ARG_PCH}")
  endif()
endfunction()

# mirovel_add_feature(<module> SOURCES ... [PUBLIC libs...] [PRIVATE libs...])
# The static library mirovel_features_<module> of one module folder under src/features. Every
# module builds on features/shell (and through it on the kit, the data layer and the app), never
# on another module; texts are QStrings from S, so no implicit conversion from 8-bit strings.
function(mirovel_add_feature module)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mirovel_add_feature(${module}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(target mirovel_features_${module})
  if(NOT module STREQUAL "shell")
    list(PREPEND ARG_PUBLIC mirovel_features_shell)
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  # The shots (a module's <m>_shots.cpp, the shell's shots.cpp) are objects of their own: only the
  # shots library asks for them, so the linker leaves them out of the app library.
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "(^|_)shots\\.cpp$")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${target} PUBLIC mirovel_qt_config ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
  mirovel_use_pch(${target} mirovel_pch_features)
  mirovel_use_unity(${target})
endfunction()

# Precompiled headers. Most of a file's compile time went to parsing the same standard, JSON, Qt,
# QCoro and GoogleTest headers again; each group below is parsed once into a precompiled header by a
# small donor target, and every library and test program of its kind reuses it. A donor and its users
# must agree on the flags that change what the headers mean (optimisation, PIC against PIE,
# QT_NO_CAST_FROM_ASCII); where they do not, the compiler ignores the precompiled header and parses the
# headers as text, slower but the same. Angle-bracket entries only: a path of this checkout in a
# precompiled header would miss the compiler cache in every other clone.
option(MIROVEL_PRECOMPILED_HEADERS "Precompile the headers most files include" ON)

set(MIROVEL_PCH_STD
  <algorithm> <array> <chrono> <cmath> <cstdint> <functional> <map> <memory> <optional> <set>
  <stdexcept> <string> <string_view> <utility> <vector> <nlohmann/json.hpp>)
set(MIROVEL_PCH_QT ${MIROVEL_PCH_STD}
  <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QPointer> <QRegularExpression>
  <QString> <QStringList> <QTimer> <QVariant> <QCoro/QCoroTask>)
set(MIROVEL_PCH_WIDGETS ${MIROVEL_PCH_QT}
  <QAbstractButton> <QApplication> <QColor> <QHBoxLayout> <QIcon> <QImage> <QLabel> <QLineEdit>
  <QMouseEvent> <QPainter> <QPainterPath> <QScrollArea> <QVBoxLayout> <QVariantAnimation> <QWidget>)
set(MIROVEL_PCH_BENCH_CORE ${MIROVEL_PCH_QT} <benchmark/benchmark.h>)
set(MIROVEL_PCH_BENCH ${MIROVEL_PCH_WIDGETS} <benchmark/benchmark.h>)
set(MIROVEL_PCH_TEST ${MIROVEL_PCH_STD} <gmock/gmock.h> <gtest/gtest.h>)
set(MIROVEL_PCH_TEST_QT ${MIROVEL_PCH_WIDGETS} <QSignalSpy> <QTemporaryDir> <QTest> <gmock/gmock.h>
  <gtest/gtest.h>)

# mirovel_add_pch_donor(<name> <header list variable> [EXECUTABLE] [OPTIONS ...] [DEFINITIONS ...] LIBS ...)
# A target whose only work is the precompiled header of one group. EXECUTABLE makes it a program, so
# its header is compiled as position-independent executable code like the test programs'.
function(mirovel_add_pch_donor name headers)
  cmake_parse_arguments(ARG "EXECUTABLE" "" "OPTIONS;DEFINITIONS;LIBS" ${ARGN})
  if(NOT MIROVEL_PRECOMPILED_HEADERS)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(ARG_EXECUTABLE)
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${name} ${source})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "// Only the precompiled header of this target is used.\n")
    add_library(${name} STATIC ${source})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${${headers}})
endfunction()

# mirovel_use_pch(<target> <donor>): the target reuses the donor's precompiled header.
# The file automoc compiles holds only what moc wrote for the target's headers, often nothing:
# loading a precompiled header of a few hundred megabytes would be most of its time.
function(mirovel_use_pch target donor)
  if(MIROVEL_PRECOMPILED_HEADERS AND TARGET ${donor})
    target_precompile_headers(${target} REUSE_FROM ${donor})
    # Where the precompiled header cannot be used (not built yet, as when one source is checked on its
    # own, or made with other flags) the compiler reads its headers as text, and must find them all,
    # also those of a library (QCoro) the target itself does not use.
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${donor},INCLUDE_DIRECTORIES>)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# Unity builds. The files of one library or test program include the same headers of this project
# (the repo, the service, the kit) beyond the precompiled ones, and loading a precompiled header is
# itself seconds a file; compiled a few files to a unit, each of those costs is paid once per unit.
# A cold build gains most; an edit recompiles its whole unit, so a build folder configured by hand
# keeps one unit a file unless asked. scripts/build configures a new build folder with it.
option(MIROVEL_UNITY_BUILD "Compile the libraries' and test programs' sources a few files to a unit" OFF)
set(MIROVEL_UNITY_BATCH 8 CACHE STRING "Files per unit in a unity build")

function(mirovel_use_unity target)
  if(MIROVEL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MIROVEL_UNITY_BATCH})
    # A file's types in an anonymous namespace (a test's fixture) look to GCC, once the file is
    # included into a unit, as if a header declared them, and every test on them would be warned of.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()
