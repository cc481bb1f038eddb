cmake_minimum_required(VERSION 3.25)
# One hostile authored value, played every way the game can be played: beltway refuses it at
# start-up with exit code 1 and one line naming the file, the object, the field, the value and
# the allowed range (EXPECT), and plays nothing (no level line, no run on stdout).
#   cmake -DBELTWAY=<exe> -DASSETS=<assets folder> -DWORK=<scratch folder> -DFILE=<file in assets>
#         -DFROM=<text> -DTO=<text> -DEXPECT=<regex> -DMODES=<headless,autoplay,...> -P ExpectHostileLevel.cmake
# Modes: headless (the window's path, headless), watch (the same with --watch), autoplay,
# report, bench, replay (a recording made on the unspoilt folder, replayed on the spoilt one).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
set(assets "${WORK}/assets")
file(COPY "${ASSETS}/" DESTINATION "${assets}")
string(REPLACE "," ";" modes "${MODES}")
if("replay" IN_LIST modes)
  execute_process(COMMAND "${BELTWAY}" --headless --autoplay --assets-dir "${assets}" --data-dir "${WORK}/data"
                          --record "${WORK}/run.rec" --timeout 5
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT EXISTS "${WORK}/run.rec")
    message(FATAL_ERROR "could not record a run on the unspoilt assets (exit ${rc})")
  endif()
endif()
file(READ "${assets}/${FILE}" text)
string(FIND "${text}" "${FROM}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${FILE} does not hold '${FROM}'")
endif()
string(REPLACE "${FROM}" "${TO}" text "${text}")
file(WRITE "${assets}/${FILE}" "${text}")

foreach(mode IN LISTS modes)
  set(common --assets-dir "${assets}" --data-dir "${WORK}/data")
  if(mode STREQUAL "headless")
    set(args --headless --seconds 1)
  elseif(mode STREQUAL "watch")
    set(args --headless --watch --seconds 1)
  elseif(mode STREQUAL "autoplay")
    set(args --headless --autoplay --levels 12)
  elseif(mode STREQUAL "report")
    set(args --report "${WORK}/report.md")
  elseif(mode STREQUAL "bench")
    set(args --bench --bench-frames 1 --stress-frames 1 --stress-bags 1)
  elseif(mode STREQUAL "replay")
    set(args --replay "${WORK}/run.rec")
  else()
    message(FATAL_ERROR "unknown mode ${mode}")
  endif()
  execute_process(COMMAND "${BELTWAY}" ${args} ${common} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 60)
  if(NOT rc STREQUAL "1")
    message(FATAL_ERROR "${mode}: expected exit code 1, got '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  if(NOT err MATCHES "beltway: [^\n]*cannot play a level: [^\n]*${EXPECT}")
    message(FATAL_ERROR "${mode}: the refusal does not match '${EXPECT}':\n${err}")
  endif()
  if(out MATCHES "level [0-9]+ (won|lost)|Beltway, level|wrote ")
    message(FATAL_ERROR "${mode}: a refused level was played:\n${out}")
  endif()
endforeach()
