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

# mirovel_add_library(<name> [QT] SOURCES ... [PUBLIC libs...] [PRIVATE libs...])
# A static library for one subsystem folder. QT turns on automoc and the Qt settings. A dependency
# is PUBLIC only when one of the library's own headers includes it; everything else is PRIVATE, so
# a user of the library does not silently build on its internals. (LIBS, the older form, is PUBLIC.)
function(mirovel_add_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;PUBLIC;PRIVATE;LIBS" ${ARGN})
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
endfunction()

# mirovel_add_test_suite(<name> [QT] SOURCES ... [LIBS ...])
# One GoogleTest program registered with CTest. QT suites get a main that
# creates a QApplication on the offscreen platform.
function(mirovel_add_test_suite name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE mirovel_test_support Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE mirovel_config GTest::gtest_main)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIROVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 600)
endfunction()

# mirovel_add_postgres_run(<suite>)
# Registers a second CTest run of a QT suite against a private PostgreSQL server
# (the suite's main starts it; every test is skipped when PostgreSQL is missing).
function(mirovel_add_postgres_run suite)
  add_test(NAME ${suite}_postgres COMMAND ${suite})
  set_tests_properties(${suite}_postgres PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MIROVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};MIROVEL_TEST_STORE=postgresql"
    TIMEOUT 900)
endfunction()

# mirovel_add_benchmark(<name> SOURCES ... [LIBS ...])
function(mirovel_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE mirovel_config ${ARG_LIBS} benchmark::benchmark)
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
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${target} PUBLIC mirovel_qt_config ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
endfunction()
