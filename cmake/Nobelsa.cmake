# Shared build helpers.

# Firebird client library: Debian ships neither a pkg-config file nor a CMake config.
find_path(FBCLIENT_INCLUDE_DIR ibase.h REQUIRED)
find_library(FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
if(NOT TARGET Firebird::fbclient)
  add_library(Firebird::fbclient UNKNOWN IMPORTED)
  set_target_properties(Firebird::fbclient PROPERTIES
    IMPORTED_LOCATION ${FBCLIENT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FBCLIENT_INCLUDE_DIR})
endif()

# Environment every test runs in: headless Qt, a private runtime folder, settings never
# touching the user's real configuration. Tests that need more set it themselves.
set(NB_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-runtime"
  "NOBELSA_SETTINGS_DIR=${CMAKE_BINARY_DIR}/test-settings"
  "NOBELSA_STRICT_WORK=1"
  "NB_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "NB_BINARY_DIR=${CMAKE_BINARY_DIR}")
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-runtime)

# A program none of whose own files declares a Qt object needs no moc step of its own.
function(_nb_automoc_only_if_needed name)
  foreach(src ${ARGN})
    get_filename_component(abs ${src} ABSOLUTE)
    if(EXISTS ${abs})
      file(STRINGS ${abs} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|\\.moc\"")
      if(hits)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()

# The optimisation of the test programs' own files. They are mostly assertions and fixtures,
# and at the optimising build types' levels (-O3 in the release build, -O1 in the sanitizer
# build) their code generation was most of what the test programs cost to compile; at -Og they
# cost about a third less in the release build and nearly half less under the sanitizers, are
# still checked by the compiler's flow warnings and still instrumented by the sanitizers. The
# libraries they test, the programs and the benchmarks keep the build type's optimisation.
# Empty: the test programs too get the build type's.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(_nb_test_opt_default "-Og")
else()
  set(_nb_test_opt_default "")
endif()
set(NB_TEST_OPTIMIZATION "${_nb_test_opt_default}" CACHE STRING
  "Optimisation option of the test programs' own files (empty: the build type's)")

# The test programs are linked with lld where it is installed: about a hundred programs link
# the same large static libraries, which lld does in about half the processor time and a
# quarter of the wall time of the default linker. The programs of the program folder and the
# benchmarks keep the default linker.
option(NB_TEST_LLD "Link the test programs with lld when it is installed" ON)
if(NB_TEST_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" NB_HAVE_LLD)
endif()

# Gives a test program's own files NB_TEST_OPTIMIZATION, and its link lld.
function(nb_test_program_options name)
  get_target_property(type ${name} TYPE)
  if(NB_TEST_LLD AND NB_HAVE_LLD AND type STREQUAL "EXECUTABLE")
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
  if(NB_TEST_OPTIMIZATION)
    target_compile_options(${name} PRIVATE ${NB_TEST_OPTIMIZATION})
  endif()
endfunction()

# nb_add_gtest(NAME src... LIBS lib...): a GoogleTest executable registered test by test.
function(nb_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES NB_PCH_KIND gtest)
  nb_test_program_options(${name})
  _nb_automoc_only_if_needed(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${NB_TEST_ENV}")
endfunction()

# nb_add_qtest(NAME src... LIBS lib...): a QtTest executable run as one ctest test.
function(nb_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  set_target_properties(${name} PROPERTIES NB_PCH_KIND qtest)
  nb_test_program_options(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${NB_TEST_ENV}")
endfunction()

include(GoogleTest)

# Sets `out` to the full paths of target `t`'s sources (generator expressions left out).
function(nb_target_source_paths t out)
  get_target_property(srcs ${t} SOURCES)
  get_target_property(src_dir ${t} SOURCE_DIR)
  set(paths "")
  foreach(src ${srcs})
    if(NOT src MATCHES "^\\$<")
      get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${src_dir})
      list(APPEND paths ${abs})
    endif()
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# A target with a single file to batch is compiled without a unity batch. The batch file
# CMake writes names its files by their full paths, so its text differs between two clones in
# different folders and the compiler cache could never serve one clone's object to the other;
# the file itself, compiled directly, is named relative to the base folder and is served. For
# one file a batch saves nothing. Targets of several files keep their batches.
function(nb_unity_only_where_batched dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(unity ${t} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    nb_target_source_paths(${t} paths)
    set(n 0)
    foreach(abs ${paths})
      if(NOT abs MATCHES "\\.(c|cc|cpp|cxx|c\\+\\+)$")
        continue()
      endif()
      get_source_file_property(skip ${abs} TARGET_DIRECTORY ${t} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT skip)
        math(EXPR n "${n} + 1")
      endif()
    endforeach()
    if(n LESS 2)
      set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    nb_unity_only_where_batched(${sub})
  endforeach()
endfunction()
