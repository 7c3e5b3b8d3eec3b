# Shared build helpers: every library and test of the project goes through these so
# warnings, sanitizers and include paths stay the same everywhere.

set(DINO_WARNINGS -Wall -Wextra)
# The test build (scripts/test.sh, and so every landing) treats our warnings as errors so
# none pile up; the players' build (scripts/play.sh) keeps them warnings, because a
# newer compiler than ours may warn about code that is fine.
option(DINO_WERROR "Treat warnings in the project's own code as errors" OFF)
if(DINO_WERROR)
  list(APPEND DINO_WARNINGS -Werror)
endif()

if(DINO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)

# dino_library(NAME SOURCES ... [LIBS ...]): a static library whose headers are
# included from the repository root ("engine/core/GameObject.h").
function(dino_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DINO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# dino_test(NAME SOURCES ... LIBS ...): a GoogleTest program registered with CTest.
# Tests run from the build folder; DINO_SOURCE_DIR points at the repository.
function(dino_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;FIXTURES" "SOURCES;LIBS" ${ARGN})
  if(NOT DINO_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DINO_WARNINGS})
  target_compile_definitions(${name} PRIVATE DINO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             DINO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The sanitizer build is an unoptimised, instrumented one: the long scene sessions
  # run several times slower there, and a time limit is a guard against a hang.
  if(DINO_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  # FIXTURES: a CTest fixture that every test of the program needs.
  set(fixture_properties)
  if(ARG_FIXTURES)
    set(fixture_properties FIXTURES_REQUIRED ${ARG_FIXTURES})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${fixture_properties}
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
endfunction()

# dino_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program, run on demand.
function(dino_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT DINO_BUILD_BENCH)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${DINO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# dino_code_fingerprint(TARGET NAME FILES ...): gives TARGET a header "<NAME>.h" with
# the string constants k<NAME> (a SHA-256 over the files and the compiler with its flags,
# remade whenever one of them changes) and k<NAME>Files (the files, one a line). What the
# game makes once and keeps on disk is named with it, so edited or differently built
# code never reads what older code made.
function(dino_code_fingerprint target name)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(build "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/fingerprint)
  set(header ${dir}/${name}.h)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DOUT=${header} -DNAME=k${name} -DROOT=${PROJECT_SOURCE_DIR}
      "-DFILES=${ARG_FILES}" "-DEXTRA=${build}" -P ${PROJECT_SOURCE_DIR}/cmake/SourceFingerprint.cmake
    DEPENDS ${ARG_FILES} ${PROJECT_SOURCE_DIR}/cmake/SourceFingerprint.cmake
    COMMENT "Fingerprinting the code behind ${name}" VERBATIM)
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
