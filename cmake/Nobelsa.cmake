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

# nb_add_gtest(NAME src... LIBS lib...): a GoogleTest executable registered test by test.
function(nb_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES NB_PCH_KIND gtest)
  _nb_automoc_only_if_needed(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${NB_TEST_ENV}")
endfunction()

# nb_add_qtest(NAME src... LIBS lib...): a QtTest executable run as one ctest test.
function(nb_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  set_target_properties(${name} PROPERTIES NB_PCH_KIND qtest)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${NB_TEST_ENV}")
endfunction()

include(GoogleTest)
