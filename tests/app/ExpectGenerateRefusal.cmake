cmake_minimum_required(VERSION 3.25)
# The level generator refuses what it cannot make before it plays anything: a command line it
# cannot have with exit code 2, a broken curve file (a missing field, a rate outside [0, 1], a
# preset skills.json does not hold) with exit code 1; each with one line naming the flag or the
# file and the field, and the assets left as they were.
#   cmake -DBELTWAY=<exe> -DASSETS=<assets folder> -DWORK=<scratch folder> -P ExpectGenerateRefusal.cmake
file(REMOVE_RECURSE "${WORK}")
file(COPY "${ASSETS}/" DESTINATION "${WORK}/assets")
file(READ "${WORK}/assets/scenes/Game.json" scene)
string(REGEX MATCHALL "\"asset\": \"levels/" listed "${scene}")
list(LENGTH listed count)
math(EXPR next "${count} + 1")
math(EXPR after "${count} + 2")

# A curve for the next level only; each case changes one thing of it.
set(good "{\"format\": \"beltway-curve\", \"version\": 1, \"preset\": \"casual\", \"levels\": [{\"level\": ${next}, \"winRate\": 0.9, \"colours\": [4, 4], \"passengerCount\": [8, 9]}]}")
set(c "${WORK}/curve.json")
set(see_help " \\(see beltway --help\\)")
# name|exit code|text of the curve replaced|by|arguments|expected line
set(cases
    "no-curve|2|||--generate-levels,${next}..${next}|beltway: --generate-levels needs --curve FILE: the target curve to make the levels for${see_help}"
    "curve-alone|2|||--curve,${c}|beltway: --curve is read only by --generate-levels${see_help}"
    "backwards|2|||--generate-levels,${after}..${next},--curve,${c}|beltway: --generate-levels needs FIRST..LAST with FIRST at most LAST, not ${after}..${next}${see_help}"
    "not-a-range|2|||--generate-levels,${next}-${after},--curve,${c}|beltway: --generate-levels needs FIRST..LAST, each a whole number in \\[1, 100000\\], not '${next}-${after}'${see_help}"
    "over-authored|2|||--generate-levels,1..2,--curve,${c}|beltway: --generate-levels 1..2: the scene lists ${count} levels, so the levels made start at ${next}${see_help}"
    "beyond-curve|2|||--generate-levels,${next}..${after},--curve,${c}|beltway: --generate-levels ${next}..${after}: ${c}: levels: no level ${after}${see_help}"
    "missing-field|1|\"winRate\": 0.9, ||--generate-levels,${next}..${next},--curve,${c}|beltway: ${c}: levels\\[0\\]\\.winRate: is missing"
    "rate-above-one|1|\"winRate\": 0.9|\"winRate\": 1.2|--generate-levels,${next}..${next},--curve,${c}|beltway: ${c}: levels\\[0\\]\\.winRate: 1\\.2 is not a win rate in \\[0, 1\\]"
    "unknown-preset|1|\"preset\": \"casual\"|\"preset\": \"pro\"|--generate-levels,${next}..${next},--curve,${c}|beltway: ${c}: preset: \"pro\" is no preset of [^\n]*skills.json \\(it holds novice, casual, expert\\)"
    "unreadable|1|||--generate-levels,${next}..${next},--curve,${WORK}/none.json|beltway: ${WORK}/none.json: cannot be read")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 code)
  list(GET fields 2 from)
  list(GET fields 3 to)
  list(GET fields 4 args)
  list(GET fields 5 line)
  string(REPLACE "," ";" args "${args}")
  set(text "${good}")
  if(NOT from STREQUAL "")
    string(REPLACE "${from}" "${to}" text "${good}")
  endif()
  file(WRITE "${c}" "${text}")
  execute_process(COMMAND "${BELTWAY}" ${args} --assets-dir "${WORK}/assets" --jobs 1
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${code}" OR NOT err MATCHES "^${line}\n$")
    message(FATAL_ERROR "${name}: expected exit code ${code} and the line '${line}'; got '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endforeach()
file(READ "${WORK}/assets/scenes/Game.json" after_scene)
file(GLOB made "${WORK}/assets/levels/Level${next}.json")
if(NOT after_scene STREQUAL scene OR made)
  message(FATAL_ERROR "a refused run changed the assets")
endif()
