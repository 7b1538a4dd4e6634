# cmake -DBUILD_DIR=... -DSTAGE=... -DGUI=0|1 -P InstallLayout.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected bin/tessarin-cli share/man/man1/tessarin-cli.1.gz share/doc/tessarin/README.md)
if(GUI)
  # The program finds its user guides and its English catalogue at ../share/tessarin from its own
  # folder.
  list(APPEND expected bin/tessarin bin/../share/tessarin/Tessarin.chm bin/../share/tessarin/Tessarin_en.chm
    bin/../share/tessarin/tessarin_en.qm
    share/applications/tessarin.desktop share/icons/hicolor/scalable/apps/tessarin.svg)
  foreach(size 16 24 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/tessarin.png)
  endforeach()
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${STAGE}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The manual page names every command of the tool.
execute_process(COMMAND gzip -dc ${STAGE}/share/man/man1/tessarin-cli.1.gz OUTPUT_VARIABLE page)
execute_process(COMMAND ${STAGE}/bin/tessarin-cli --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed tessarin-cli failed: ${status}")
endif()
string(REGEX MATCH "\nSubcommands:\n(.*)" listing "${help}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" commands "\n${CMAKE_MATCH_1}")
if(NOT commands)
  message(FATAL_ERROR "tessarin-cli --help lists no commands")
endif()
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  if(NOT page MATCHES "\n\\.SS ${command}\n")
    message(FATAL_ERROR "the manual page lacks the command ${command}")
  endif()
endforeach()
if(page MATCHES "${BUILD_DIR}")
  message(FATAL_ERROR "the manual page names the build folder")
endif()
