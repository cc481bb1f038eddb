# The win-rate report on two levels and two seeds, played by one worker and by three: the same
# Markdown and CSV, a row per level and preset, progress as one line per level (stderr is no
# terminal here). Then a broken preset file stops the report and the autoplay with exit code 1 and
# one line naming the file and the field, and an unknown preset name with exit code 2.
#   cmake -DBELTWAY=<exe> -DASSETS=<assets folder> -DWORK=<scratch folder> -P ExpectReport.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(jobs 1 3)
  execute_process(COMMAND "${BELTWAY}" --report "${WORK}/jobs${jobs}/report.md" --level 1 --levels 2 --seeds 2
                          --jobs ${jobs} --frame-time 0.0333333
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "--report --jobs ${jobs}: exit code '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  if(NOT err MATCHES "level 1 \\(levels/Level01\\): novice [0-2]/2, casual [0-2]/2, expert 2/2 won\nlevel 2 \\(levels/Level02\\): [^\n]*won\n")
    message(FATAL_ERROR "--report --jobs ${jobs}: no progress line per level:\n${err}")
  endif()
  file(READ "${WORK}/jobs${jobs}/report.md" md${jobs})
  file(READ "${WORK}/jobs${jobs}/report.csv" csv${jobs})
endforeach()
if(NOT md1 STREQUAL md3 OR NOT csv1 STREQUAL csv3)
  message(FATAL_ERROR "one worker and three wrote different reports:\n${csv1}\n---\n${csv3}")
endif()
string(REGEX MATCHALL "\n[12],levels/Level0[12],(novice|casual|expert),2,[0-2]," rows "${csv1}")
list(LENGTH rows count)
if(NOT count EQUAL 6 OR NOT csv1 MATCHES "^level,name,preset,runs,wins,win_rate,win_rate_low,win_rate_high,")
  message(FATAL_ERROR "the CSV has not one row per level and preset:\n${csv1}")
endif()

file(COPY "${ASSETS}/" DESTINATION "${WORK}/assets")
file(READ "${WORK}/assets/skills.json" skills)
string(REPLACE "\"aimNoiseDegrees\": 12," "" skills "${skills}")
file(WRITE "${WORK}/assets/skills.json" "${skills}")
foreach(args "--report;${WORK}/broken.md;--seeds;1" "--headless;--autoplay;--skill;casual")
  execute_process(COMMAND "${BELTWAY}" ${args} --assets-dir "${WORK}/assets"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "1" OR NOT err MATCHES "^beltway: [^\n]*/skills.json: presets\\[1\\] preset \"casual\": \"aimNoiseDegrees\" is missing \\(degrees, in \\[0, 90\\]\\)\n$")
    message(FATAL_ERROR "${args} with a broken preset file: exit code '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endforeach()
execute_process(COMMAND "${BELTWAY}" --headless --autoplay --skill pro RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "2" OR NOT err MATCHES "^beltway: --skill: [^\n]*skills.json holds no preset \"pro\" \\(it holds novice, casual, expert\\)")
  message(FATAL_ERROR "an unknown preset: exit code '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
