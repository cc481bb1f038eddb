# Records a headless autoplay run on a copy of the assets, replays it (the same stdout: level lines
# and hash; exit code 0), then edits the recorded level file and expects the replay refused with
# exit code 1 and a line naming the file.
#   cmake -DBELTWAY=<exe> -DASSETS=<assets folder> -DWORK=<scratch folder> -P ExpectReplay.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${ASSETS}/" DESTINATION "${WORK}/assets")
execute_process(COMMAND "${BELTWAY}" --headless --autoplay --assets-dir "${WORK}/assets" --level 2 --levels 2
                        --seed 3 --frame-time 0.0333333 --record "${WORK}/run.jsonl"
                RESULT_VARIABLE rc OUTPUT_VARIABLE recorded ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT recorded MATCHES "level 3 won[^\n]*\nhash [0-9a-f]+\n$")
  message(FATAL_ERROR "the recorded run: exit code '${rc}'\nstdout:\n${recorded}\nstderr:\n${err}")
endif()
execute_process(COMMAND "${BELTWAY}" --replay "${WORK}/run.jsonl" --assets-dir "${WORK}/assets"
                RESULT_VARIABLE rc OUTPUT_VARIABLE replayed ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT replayed STREQUAL recorded)
  message(FATAL_ERROR "the replay: exit code '${rc}'\nstdout:\n${replayed}\nrecorded:\n${recorded}\nstderr:\n${err}")
endif()
file(APPEND "${WORK}/assets/levels/Level03.json" "\n")
execute_process(COMMAND "${BELTWAY}" --replay "${WORK}/run.jsonl" --assets-dir "${WORK}/assets"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "1" OR NOT err MATCHES "levels/Level03.json has changed since the recording" OR NOT out STREQUAL "")
  message(FATAL_ERROR "the replay of a changed level: exit code '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
