# Installs the build into a fresh prefix and checks that the program, the
# seed catalogue, the documentation and the example scenarios are there.
# Run by ctest: cmake -DBUILD=<build dir> -DPREFIX=<scratch prefix> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
# Nothing outside the prefix: every file the install names lies under it.
string(REGEX MATCHALL "-- (Installing|Up-to-date): [^\n]*" lines "${log}")
foreach(line ${lines})
  string(REGEX REPLACE "^-- (Installing|Up-to-date): " "" path "${line}")
  cmake_path(IS_PREFIX PREFIX "${path}" NORMALIZE inside)
  if(NOT inside)
    message(FATAL_ERROR "installed outside the prefix ${PREFIX}: ${path}")
  endif()
endforeach()
# A build with the Python module puts the package under the prefix's site-packages.
if(EXISTS "${BUILD}/python/rvtmatch")
  file(GLOB package "${PREFIX}/lib/python3*/site-packages/rvtmatch/__init__.py")
  if(NOT package)
    message(FATAL_ERROR "the Python package is not under ${PREFIX}/lib/python3.X/site-packages")
  endif()
endif()
set(doc "${PREFIX}/share/doc/rvtmatch")
foreach(f bin/rvtmatch share/rvtmatch/seeds/M6-NF.DAT share/doc/rvtmatch/README.md
          share/doc/rvtmatch/deck.md share/doc/rvtmatch/outputs.md share/doc/rvtmatch/example.svg
          share/doc/rvtmatch/examples/README.md share/doc/rvtmatch/examples/deck.dat
          share/doc/rvtmatch/examples/peer-seed/RSN8883_14383980_13849090.AT2
          share/doc/rvtmatch/examples/no-synthesis/freq.dat)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
