# The compiler cache: where ccache is installed (scripts/install-deps.sh installs it), every
# compile goes through it, so a rebuild, the other build folder or a fresh clone elsewhere on
# the same machine takes the objects an earlier build made instead of compiling them again.
#
# Paths under the folder that holds both the sources and the build folder are handed to the
# cache relative to the compile's own folder, so two clones in different places give the same
# command lines. The precompiled headers need the cache to be lenient about macros and time
# stamps it cannot see through them; the headers' own contents are still checked. The cache
# finds a compile's headers in the dependency file the compiler writes anyway (depend mode),
# so a compile it has not seen costs no extra run of the preprocessor.
#
# NB_CCACHE=OFF, or no ccache on the machine, builds without it.

option(NB_CCACHE "Compile through ccache when it is installed" ON)
find_program(NB_CCACHE_PROGRAM ccache)
if(NB_CCACHE AND NB_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # The longest folder that holds both the sources and the build folder.
  set(_nb_base ${CMAKE_SOURCE_DIR})
  string(FIND "${CMAKE_BINARY_DIR}/" "${_nb_base}/" _nb_at)
  while(NOT _nb_at EQUAL 0 AND NOT _nb_base STREQUAL "/")
    get_filename_component(_nb_base ${_nb_base} DIRECTORY)
    string(FIND "${CMAKE_BINARY_DIR}/" "${_nb_base}/" _nb_at)
  endwhile()
  # A base of / would make the system headers' paths relative as well, which differ between
  # clones at different depths: then nothing is rewritten.
  if(_nb_base STREQUAL "/")
    set(_nb_base "")
  endif()
  set(NB_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${_nb_base}
      CCACHE_NOHASHDIR=1
      CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${NB_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${NB_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${NB_CCACHE_LAUNCHER})
  message(STATUS "Compiler cache: ${NB_CCACHE_PROGRAM} (base folder ${_nb_base})")
endif()
