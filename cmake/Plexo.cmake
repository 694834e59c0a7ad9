# Shared compile settings and helpers for the project's targets.

add_library(plexo_options INTERFACE)
target_compile_options(plexo_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false -Wrestrict overlaps inside std::string when optimising.
  target_compile_options(plexo_options INTERFACE -Wshadow=local -Wno-restrict)
endif()
if(PLEXO_WERROR)
  target_compile_options(plexo_options INTERFACE -Werror)
endif()
# The sanitizers of the test and fuzz builds; float casts out of range and float
# division by zero are not part of -fsanitize=undefined.
set(PLEXO_SANITIZERS address,undefined,float-cast-overflow,float-divide-by-zero)
# Fuzzing: coverage instrumentation and the sanitizers on every project target;
# the fuzz targets add the libFuzzer driver.
if(PLEXO_FUZZ)
  target_compile_options(plexo_options INTERFACE -fsanitize=fuzzer-no-link,${PLEXO_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(plexo_options INTERFACE -fsanitize=${PLEXO_SANITIZERS})
endif()
if(PLEXO_SANITIZE)
  target_compile_options(plexo_options INTERFACE -fsanitize=${PLEXO_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(plexo_options INTERFACE -fsanitize=${PLEXO_SANITIZERS})
endif()
# clang links the sanitizer runtimes into programs only, so a sanitized shared
# library leaves their symbols for the program to resolve.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (PLEXO_FUZZ OR PLEXO_SANITIZE))
  set(PLEXO_SHARED_NO_UNDEFINED "")
else()
  set(PLEXO_SHARED_NO_UNDEFINED "LINKER:--no-undefined")
endif()

# plexo_library(NAME [STATIC|SHARED] SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# A project library whose include root is the repository root.
function(plexo_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE plexo_options ${ARG_DEPS} PUBLIC ${ARG_PUBLIC_DEPS})
endfunction()

# plexo_test(NAME SOURCES ... LIBS ... [GUI])
# A GoogleTest program registered with CTest. Tests find the shared run and kit
# files through PLEXO_TEST_DATA_DIR; GUI tests run on the offscreen platform,
# every test with one worker (PLEXO_WORKERS=1).
function(plexo_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE plexo_options ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE PLEXO_TEST_DATA_DIR="${PLEXO_TEST_DATA_DIR}"
                                             PLEXO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             PLEXO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # One worker for the per-sample steps: the tests of the pool ask for more.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                  ENVIRONMENT_MODIFICATION "PLEXO_WORKERS=set:1")
endfunction()

# plexo_benchmark(NAME SOURCES ... LIBS ...)
# A Google Benchmark program; not part of the test run.
function(plexo_benchmark name)
  if(NOT PLEXO_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE plexo_options ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE PLEXO_TEST_DATA_DIR="${PLEXO_TEST_DATA_DIR}")
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order;
# without Qt, the form folders (ui, *_qt) are skipped.
function(plexo_add_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT PLEXO_WITH_QT AND (child STREQUAL "ui" OR child MATCHES "_qt$"))
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
