# Writes the manual page of tessarin-cli from its own help texts: the program's --help through
# help2man, and the --help of every subcommand that it lists as a section of its own, so the page
# never falls behind the tool.
#   cmake -DPROGRAM=... -DHELP2MAN=... -DGZIP=... -DVERSION=... -DOUTPUT=....1.gz -P ManPage.cmake
foreach(var PROGRAM HELP2MAN GZIP VERSION OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake needs -D${var}=...")
  endif()
endforeach()

function(help_text out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed: ${status}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text shown as it is: roff escapes, and lines that would read as requests.
function(roff_verbatim out text)
  string(REPLACE "\\" "\\e" text "${text}")
  # Minus signs, so that options copied from the page work.
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

help_text(main)
string(REGEX MATCH "\nSubcommands:\n(.*)" listing "${main}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" commands "\n${CMAKE_MATCH_1}")
if(NOT commands)
  message(FATAL_ERROR "${PROGRAM} --help lists no subcommands")
endif()

get_filename_component(scratch ${OUTPUT} DIRECTORY)
set(include_file ${scratch}/tessarin-cli.h2m)
set(page ${scratch}/tessarin-cli.1)
set(sections "[COMMANDS]\nEach command has its own help: \\fBtessarin-cli\\fR \\fIcommand\\fR \\fB\\-\\-help\\fR.\n")
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  help_text(text ${command})
  # The program names itself as it was started; the page names it as it is installed.
  string(REPLACE "${PROGRAM}" "tessarin-cli" text "${text}")
  string(STRIP "${text}" text)
  roff_verbatim(text "${text}")
  string(APPEND sections ".SS ${command}\n.nf\n${text}\n.fi\n")
endforeach()
string(APPEND sections "[SEE ALSO]\n\\fBtessarin\\fR, the windowed program, and its user guide (F1 in the program).\n")
file(WRITE ${include_file} "${sections}")

execute_process(COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${VERSION}
    --name=protect\ files\ with\ error-correcting\ codes
    --include=${include_file} --output=${page} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
file(READ ${page} text)
string(REPLACE "${PROGRAM}" "tessarin-cli" text "${text}")
file(WRITE ${page} "${text}")
# Debian keeps manual pages compressed, without a time stamp in the archive.
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${status}")
endif()
if(NOT "${page}.gz" STREQUAL "${OUTPUT}")
  file(RENAME ${page}.gz ${OUTPUT})
endif()
