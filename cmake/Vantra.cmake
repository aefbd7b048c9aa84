# Build conventions shared by every target of the project.

# Floating point: no contraction into fused multiply-adds and no value-changing
# reordering, so that the race simulation gives the same bits on every machine
# and with every compiler (see docs/architecture.md, "Floating point").
set(VANTRA_FP_FLAGS -ffp-contract=off -fno-fast-math -fno-finite-math-only)
# -fexcess-precision=standard only matters for x87 arithmetic, which x86-64 never
# uses for float and double; GCC accepts it for C++ from version 13.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 13)
  list(APPEND VANTRA_FP_FLAGS -fexcess-precision=standard)
endif()

set(VANTRA_WARNINGS -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VANTRA_WARNINGS -Wall -Wextra -Wshadow-uncaptured-local -Wnon-virtual-dtor -Wno-unused-parameter)
endif()
# GCC 12 reports -Wrestrict inside the standard library for "text" + std::string
# when optimising (a false positive that GCC 13 no longer gives).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VANTRA_WARNINGS -Wno-restrict)
endif()
if(VANTRA_WERROR)
  list(APPEND VANTRA_WARNINGS -Werror)
endif()

add_library(vantra_options INTERFACE)
target_compile_options(vantra_options INTERFACE ${VANTRA_FP_FLAGS} ${VANTRA_WARNINGS})
target_include_directories(vantra_options INTERFACE ${PROJECT_SOURCE_DIR})
if(VANTRA_SANITIZE)
  target_compile_options(vantra_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vantra_options INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(vantra_options INTERFACE VANTRA_SANITIZE=1)
endif()
# The fuzzing configuration builds the libraries with libFuzzer's coverage
# instrumentation (without its main), so that a fuzz target follows the edges of the
# readers it drives, not only of its own file; only the fuzz targets link libFuzzer
# itself. The test and benchmark programs' own code is not instrumented: no fuzz target
# runs it, and the instrumentation doubles what it costs to compile.
if(VANTRA_FUZZ)
  target_link_options(vantra_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
find_package(Threads REQUIRED)
target_link_libraries(vantra_options INTERFACE Threads::Threads)
# A program records only the shared libraries its own code calls. The static libraries
# name every library any of their files needs (the movie tool's codecs, the painting
# tools' cairo), and without this each test process would load some 130 shared
# libraries it never calls: a fifth of a second at every start.
target_link_options(vantra_options INTERFACE -Wl,--as-needed)

# The libraries share one precompiled header of the standard library's containers and
# strings, which are most of what a source file parses. Only headers that add nothing
# but the standard library's own names (no <cmath>, whose overloads could change what an
# unqualified call picks). A file built with its own instruction-set options keeps out
# (SKIP_PRECOMPILE_HEADERS).
if(VANTRA_PCH)
  # Written only when its text differs (file(CONFIGURE) leaves an equal file alone), so
  # that a configure of an unchanged tree rebuilds nothing.
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/vantra_pch.cpp
       CONTENT "// The libraries' precompiled header is built with this file.\n")
  add_library(vantra_pch STATIC ${PROJECT_BINARY_DIR}/vantra_pch.cpp)
  target_link_libraries(vantra_pch PUBLIC vantra_options)
  if(VANTRA_FUZZ)
    target_compile_options(vantra_pch PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  target_precompile_headers(vantra_pch PRIVATE
    <algorithm> <array> <cstdint> <cstdio> <cstring> <functional> <map> <memory> <string> <string_view>
    <unordered_map> <utility> <vector>)
endif()

# Adds every immediate subfolder of DIR that has a CMakeLists.txt, and DIR itself
# when it has one.
function(vantra_add_folder dir)
  set(path ${PROJECT_SOURCE_DIR}/${dir})
  if(EXISTS ${path}/CMakeLists.txt)
    add_subdirectory(${path})
  else()
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${path} ${path}/*)
    list(SORT children)
    foreach(child ${children})
      if(EXISTS ${path}/${child}/CMakeLists.txt)
        add_subdirectory(${path}/${child})
      endif()
    endforeach()
  endif()
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(vantra_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vantra_sources(VAR)
# Every .cpp of the current folder and of its subfolders, leaving out the subfolders
# that build targets of their own (those with a CMakeLists.txt).
function(vantra_sources var)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(srcs)
  foreach(f ${all})
    get_filename_component(dir ${f} DIRECTORY)
    set(own FALSE)
    while(dir)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        set(own TRUE)
        break()
      endif()
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    if(NOT own)
      list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endif()
  endforeach()
  set(${var} ${srcs} PARENT_SCOPE)
endfunction()

# vantra_library(NAME [DEPS ...] [SOURCES ...])
# A static library from every .cpp of the current folder and its module-family
# subfolders (see vantra_sources), or from SOURCES.
function(vantra_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    vantra_sources(srcs)
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC vantra_options ${ARG_DEPS})
  if(VANTRA_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(VANTRA_PCH)
    target_precompile_headers(${name} REUSE_FROM vantra_pch)
  endif()
endfunction()

# The test programs share one precompiled header of what nearly every one includes
# (GoogleTest, GoogleMock and the standard containers): most of a test file's compile
# time is parsing them.
if(VANTRA_PCH AND VANTRA_TESTS AND VANTRA_TEST_PROGRAMS)
  find_package(GTest REQUIRED)
  # An executable, so that the header is compiled as the test programs are (-fPIE).
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/vantra_test_pch.cpp
       CONTENT "// The test programs' precompiled header is built with this program.\nint main() { return 0; }\n")
  add_executable(vantra_test_pch ${PROJECT_BINARY_DIR}/vantra_test_pch.cpp)
  target_link_libraries(vantra_test_pch PRIVATE vantra_options GTest::gtest GTest::gmock)
  target_compile_options(vantra_test_pch PRIVATE ${VANTRA_TEST_FLAGS})
  target_precompile_headers(vantra_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <cstdint> <cstdio> <cstring> <functional> <map> <memory> <set> <sstream> <string>
    <utility> <vector>)
endif()

# vantra_test(NAME [TIMEOUT SECONDS] [DEPS ...] [SOURCES ...] [PROPERTIES ...])
# One test executable from every .cpp of the current folder and its subfolders without
# a CMakeLists.txt (or SOURCES); each test suite is one CTest test, named after the suite
# and run in a process of its own (`--gtest_filter=SUITE.*`). A process start costs the
# sanitizer build about 0.4 s (loading, relocating, the sanitizers' start and the leak
# check's scan at exit), more than most cases' own work, so a case does not get one; a
# suite's cases share the process as they do when the program is run by hand. TIMEOUT
# is a limit per case, which a suite's test multiplies by its number of cases; without
# it the suite has ctest's default limit. PROPERTIES are further CTest properties of
# every suite's test (a fixture the cases need, say). To run one case:
# `PROGRAM --gtest_filter=SUITE.CASE`.
function(vantra_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;SOURCES;PROPERTIES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    vantra_sources(srcs)
  endif()
  if(NOT VANTRA_TEST_PROGRAMS)
    # Defined, so that the folders' settings of it still apply, but neither built nor run.
    add_executable(${name} EXCLUDE_FROM_ALL ${srcs})
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE vantra_options ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${VANTRA_TEST_FLAGS})
  if(VANTRA_PCH)
    target_precompile_headers(${name} REUSE_FROM vantra_test_pch)
  endif()
  if(NOT "GTest::gtest_main" IN_LIST ARG_DEPS AND NOT "vantra_test_main" IN_LIST ARG_DEPS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()

  # The program lists its suites when it is linked; CTest reads the list through an
  # include file when it runs.
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.txt)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D OUT=${suites_file}
            -P ${PROJECT_SOURCE_DIR}/cmake/VantraListSuites.cmake
    BYPRODUCTS ${suites_file}
    VERBATIM)
  set(props ENVIRONMENT "VANTRA_BUILD_DIR=${PROJECT_BINARY_DIR}" WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
  list(APPEND props ${ARG_PROPERTIES})
  set(props_text "")
  foreach(p IN LISTS props)
    string(APPEND props_text " [==[${p}]==]")
  endforeach()
  set(timeout_text "")
  if(ARG_TIMEOUT)
    set(timeout_text "    math(EXPR vantra_timeout \"${ARG_TIMEOUT} * \${vantra_count}\")
    set_tests_properties(\"\${vantra_suite}\" PROPERTIES TIMEOUT \${vantra_timeout})
")
  endif()
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake CONTENT
"if(EXISTS [==[${suites_file}]==])
  file(STRINGS [==[${suites_file}]==] vantra_lines)
  foreach(vantra_line IN LISTS vantra_lines)
    string(REGEX REPLACE \" [0-9]+$\" \"\" vantra_suite \"\${vantra_line}\")
    string(REGEX REPLACE \"^.* \" \"\" vantra_count \"\${vantra_line}\")
    add_test(\"\${vantra_suite}\" [==[$<TARGET_FILE:${name}>]==] \"--gtest_filter=\${vantra_suite}.*\")
    set_tests_properties(\"\${vantra_suite}\" PROPERTIES${props_text})
${timeout_text}  endforeach()
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
endfunction()

# vantra_benchmark(NAME [DEPS ...] [SOURCES ...])
function(vantra_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vantra_options ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# vantra_fuzzer(NAME [DEPS ...] [SOURCES ...])
# A libFuzzer target; its seed corpus is fuzz/corpus/NAME.
function(vantra_fuzzer name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE vantra_options ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY VANTRA_FUZZERS ${name})
endfunction()
