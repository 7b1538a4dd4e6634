# Runs a benchmark program once with a filter and fails when it fails, or when it leaves a file
# in the build folder (ctest's own Testing folder aside), in the user's cache folder or in the
# temporary folder. Both of those are fresh folders under SCRATCH for the run.
#   cmake -DPROGRAM=... -DFILTER=... -DOPTIONS=a;b -DBUILD_DIR=... -DSCRATCH=... -P LeavesNoFile.cmake
function(list_files folder out)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
  list(FILTER files EXCLUDE REGEX "^Testing(/|$)")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/home ${SCRATCH}/cache ${SCRATCH}/tmp)
list_files(${BUILD_DIR} before)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HOME=${SCRATCH}/home XDG_CACHE_HOME=${SCRATCH}/cache TMPDIR=${SCRATCH}/tmp
    ${PROGRAM} --benchmark_filter=${FILTER} ${OPTIONS}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${status}")
endif()
if(output MATCHES "Failed to match any benchmarks")
  message(FATAL_ERROR "No benchmark of ${PROGRAM} matches ${FILTER}")
endif()
list_files(${BUILD_DIR} after)
list(REMOVE_ITEM after ${before})
if(after)
  list(JOIN after "\n  " shown)
  message(FATAL_ERROR "The benchmark left files in the build folder ${BUILD_DIR}:\n  ${shown}")
endif()
foreach(folder home cache tmp)
  list_files(${SCRATCH}/${folder} left)
  if(left)
    list(JOIN left "\n  " shown)
    message(FATAL_ERROR "The benchmark left files in ${SCRATCH}/${folder}:\n  ${shown}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
