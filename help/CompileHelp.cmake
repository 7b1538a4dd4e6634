# Compiles a chmcmd project in a scratch folder and copies the result to OUTPUT.
#   cmake -DCHMCMD=... -DPROJECT_FILE=.../X.hhp -DSCRATCH_DIR=... -DOUTPUT=.../X.chm
#         [-DSHARED_DIR=...] -P CompileHelp.cmake
# A listed file missing beside the project is taken from SHARED_DIR when given (the translated
# guide shares the Russian one's style sheet).
#
# chmcmd is not trusted to report failures: it exits 0 after "Error:" lines (missing project or
# contents file), only warns about links to missing pages, and crashes with an empty output file
# when a listed file is missing. So the project is checked here first, and the compiler's exit
# code, its messages and its output are all checked afterwards.
cmake_minimum_required(VERSION 3.25)

foreach(var CHMCMD PROJECT_FILE SCRATCH_DIR OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CompileHelp.cmake: ${var} is not set")
  endif()
endforeach()

get_filename_component(source_dir "${PROJECT_FILE}" DIRECTORY)
get_filename_component(project_name "${PROJECT_FILE}" NAME)
set(problems "")

# The project's own lists: [OPTIONS] names the outputs, [FILES] the pages and resources.
file(STRINGS "${PROJECT_FILE}" project_lines)
set(section "")
set(listed_files "")
set(compiled_name "")
set(contents_file "")
foreach(line IN LISTS project_lines)
  string(STRIP "${line}" line)
  if(line MATCHES "^\\[(.*)\\]$")
    string(TOUPPER "${CMAKE_MATCH_1}" section)
  elseif(line STREQUAL "" OR line MATCHES "^;")
  elseif(section STREQUAL "OPTIONS" AND line MATCHES "^Compiled file=(.*)$")
    set(compiled_name "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "OPTIONS" AND line MATCHES "^Contents file=(.*)$")
    set(contents_file "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "FILES")
    list(APPEND listed_files "${line}")
  endif()
endforeach()
if(compiled_name STREQUAL "")
  list(APPEND problems "${project_name}: no \"Compiled file\" option")
endif()
if(contents_file STREQUAL "")
  list(APPEND problems "${project_name}: no \"Contents file\" option")
elseif(NOT EXISTS "${source_dir}/${contents_file}")
  list(APPEND problems "${project_name}: contents file ${contents_file} is missing")
endif()
# Where a listed file is found: beside the project, else in the shared folder.
function(locate name out)
  set(${out} "${source_dir}/${name}" PARENT_SCOPE)
  if(NOT EXISTS "${source_dir}/${name}" AND DEFINED SHARED_DIR AND EXISTS "${SHARED_DIR}/${name}")
    set(${out} "${SHARED_DIR}/${name}" PARENT_SCOPE)
  endif()
endfunction()

foreach(name IN LISTS listed_files)
  locate("${name}" location)
  if(name MATCHES "[/\\\\]")
    # chmcmd reports false undefined anchors for pages in subfolders: keep the guide flat.
    list(APPEND problems "${project_name}: ${name} is in a subfolder")
  elseif(NOT EXISTS "${location}")
    list(APPEND problems "${project_name}: listed file ${name} is missing")
  endif()
endforeach()

# Every page named by the contents and every local link or image of a page must be compiled in.
function(check_reference from target)
  string(REGEX REPLACE "#.*$" "" target "${target}")
  if(target STREQUAL "" OR target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:")
    return()  # an anchor of the same page, or an outside address
  endif()
  if(NOT target IN_LIST listed_files)
    set(problems "${problems};${from}: ${target} is not a page or resource of the guide" PARENT_SCOPE)
  endif()
endfunction()

if(NOT contents_file STREQUAL "" AND EXISTS "${source_dir}/${contents_file}")
  file(READ "${source_dir}/${contents_file}" contents_text)
  string(REGEX MATCHALL "name=\"Local\"[ \t]+value=\"[^\"]*\"" locals "${contents_text}")
  foreach(local IN LISTS locals)
    string(REGEX REPLACE ".*value=\"([^\"]*)\"" "\\1" page "${local}")
    check_reference("${contents_file}" "${page}")
  endforeach()
endif()
foreach(name IN LISTS listed_files)
  if(name MATCHES "\\.html?$" AND EXISTS "${source_dir}/${name}")
    file(READ "${source_dir}/${name}" page_text)
    string(REGEX MATCHALL "(href|src)=\"[^\"]*\"" references "${page_text}")
    foreach(reference IN LISTS references)
      string(REGEX REPLACE "^[a-z]+=\"([^\"]*)\"$" "\\1" target "${reference}")
      check_reference("${name}" "${target}")
    endforeach()
  endif()
endforeach()

list(REMOVE_ITEM problems "")
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The user guide cannot be compiled:\n  ${text}")
endif()

# Compile a fresh copy: chmcmd writes next to its project and leaves a broken file when it fails.
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(MAKE_DIRECTORY "${SCRATCH_DIR}")
file(COPY "${PROJECT_FILE}" "${source_dir}/${contents_file}" DESTINATION "${SCRATCH_DIR}")
foreach(name IN LISTS listed_files)
  locate("${name}" location)
  file(COPY "${location}" DESTINATION "${SCRATCH_DIR}")
endforeach()

execute_process(COMMAND "${CHMCMD}" "${project_name}"
  WORKING_DIRECTORY "${SCRATCH_DIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
set(compiled "${SCRATCH_DIR}/${compiled_name}")
string(REGEX MATCHALL "(Error|Warning|An unhandled exception)[^\n]*" complaints "${output}")
if(NOT result EQUAL 0)
  list(APPEND complaints "chmcmd exited with ${result}")
endif()
if(NOT EXISTS "${compiled}")
  list(APPEND complaints "no ${compiled_name} was written")
else()
  file(SIZE "${compiled}" compiled_size)
  if(compiled_size EQUAL 0)
    list(APPEND complaints "${compiled_name} is empty")
  endif()
endif()
if(complaints)
  list(JOIN complaints "\n  " text)
  message(FATAL_ERROR "chmcmd failed on ${project_name}:\n  ${text}\n${output}")
endif()

file(COPY_FILE "${compiled}" "${OUTPUT}")
