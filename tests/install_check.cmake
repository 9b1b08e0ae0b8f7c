# Installs the build into a fresh prefix and checks that the program, the
# seed catalogue, the documentation and the example scenarios are there.
# Run by ctest: cmake -DBUILD=<build dir> -DPREFIX=<scratch prefix> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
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
