cmake_minimum_required(VERSION 3.25)
# A player's data folder with a stored level of 20 (as the player sees it), then an autoplay run
# and a replay given that folder (a report plays every run on fresh settings anyway): each plays on a copy, and the folder's stored settings
# are byte for byte what they were.
#   cmake -DBELTWAY=<exe> -DWORK=<scratch folder> -P ExpectProgressKept.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
execute_process(COMMAND "${BELTWAY}" --headless --seconds 0.05 --level 20 --data-dir "${WORK}/data"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
file(READ "${WORK}/data/settings.json" before)
if(NOT before MATCHES "\"value\": 19")
  message(FATAL_ERROR "the played game did not store level 20 (exit ${rc}):\n${before}")
endif()
foreach(run "--headless;--autoplay;--levels;1;--record;${WORK}/run.rec" "--replay;${WORK}/run.rec")
  execute_process(COMMAND "${BELTWAY}" ${run} --data-dir "${WORK}/data" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "${run}: exit ${rc}\n${out}\n${err}")
  endif()
  file(READ "${WORK}/data/settings.json" after)
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "${run} changed the player's stored settings:\n${before}\nbecame\n${after}")
  endif()
endforeach()
