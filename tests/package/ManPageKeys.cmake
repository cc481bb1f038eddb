cmake_minimum_required(VERSION 3.25)
# The man page's KEYS say what the keys do in the window. The game runs in a window under a
# virtual display (xvfb-run) and each key the section names is pressed in turn (xdotool): a key
# whose entry says it pauses makes the game log "Paused" (and "Resumed" when pressed again, as the
# entry says), a key whose entry says nothing of pausing changes neither, and a key quits the game
# only when its entry says so. The run ends with its screenshot, exit code 0, when no key quit.
# Skipped without xvfb-run or xdotool, unless CI is set (scripts/install-deps installs both).
# -DBELTWAY=<executable> -DMAN_PAGE=<the configured beltway.6> -DWORK=<scratch folder>
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake)
beltway_find_tools(xvfb-run xdotool)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The keys of each entry, as X key names: "arrow keys, W, A, S, D" is Up Down Left Right w a s d.
beltway_man_entries(${MAN_PAGE} KEYS keys)
math(EXPR last "${keys_COUNT} - 1")
set(presses "")      # X key names in the order pressed
set(expectations "")  # for each press: pause, quit or none
foreach(i RANGE ${last})
  string(REPLACE ", " ";" names "${keys_TAG_${i}}")
  set(kind none)
  if(keys_TEXT_${i} MATCHES "[Pp]ause")
    set(kind pause)
  elseif(keys_TEXT_${i} MATCHES "[Qq]uit")
    set(kind quit)
  endif()
  foreach(name IN LISTS names)
    if(name STREQUAL "arrow keys")
      set(xkeys Up Down Left Right)
    elseif(name MATCHES "^[A-Z]$")
      string(TOLOWER "${name}" xkeys)
    else()
      set(xkeys "${name}")
    endif()
    foreach(xkey IN LISTS xkeys)
      # A pause key is pressed twice: once to pause, once to resume.
      set(times 1)
      if(kind STREQUAL "pause")
        set(times 2)
      endif()
      foreach(t RANGE 1 ${times})
        list(APPEND presses ${xkey})
        list(APPEND expectations ${kind})
      endforeach()
    endforeach()
  endforeach()
endforeach()
list(LENGTH presses count)

# One line per press: the key, the "Paused" and "Resumed" lines logged so far, whether the game runs.
string(JOIN " " keys_pressed ${presses})
math(EXPR screenshot_after "6 + ${count}")  # seconds: well after the last press
file(WRITE ${WORK}/press-keys.sh "set -u
SDL_AUDIODRIVER=dummy '${BELTWAY}' --window 360x640 --data-dir '${WORK}/data' --screenshot '${WORK}/shot.png' \\
  --screenshot-after ${screenshot_after} > '${WORK}/log' 2>&1 &
pid=$!
window=$(xdotool search --sync --name Beltway | head -n 1)
sleep 1.5
xdotool windowfocus --sync \"$window\"
for key in ${keys_pressed}; do
  xdotool key \"$key\"
  sleep 0.6
  alive=0; if kill -0 $pid 2>/dev/null; then alive=1; fi
  echo \"$key $(grep -c 'Paused$' '${WORK}/log') $(grep -c 'Resumed$' '${WORK}/log') $alive\"
done
wait $pid
echo \"exit $?\"
")
execute_process(COMMAND ${found_xvfb-run} -a -s "-screen 0 1080x1920x24" bash ${WORK}/press-keys.sh
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${WORK}/log log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the key presses under xvfb-run failed (${rc}):\n${out}\n${err}\n--- the game's log\n${log}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(paused 0)
set(resumed 0)
set(running 1)
set(state playing)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET presses ${i} key)
  list(GET expectations ${i} kind)
  list(GET lines ${i} line)
  if(kind STREQUAL "pause" AND state STREQUAL "playing")
    math(EXPR paused "${paused} + 1")
    set(state paused)
  elseif(kind STREQUAL "pause")
    math(EXPR resumed "${resumed} + 1")
    set(state playing)
  elseif(kind STREQUAL "quit")
    set(running 0)
  endif()
  if(NOT line STREQUAL "${key} ${paused} ${resumed} ${running}")
    message(FATAL_ERROR "after pressing ${key} (the man page: ${kind}) expected '${key} ${paused} ${resumed} ${running}' "
                        "(key, Paused and Resumed lines logged, game running), got '${line}'\n--- the game's log\n${log}")
  endif()
endforeach()
if(running AND (NOT out MATCHES "\nexit 0\n$" OR NOT EXISTS ${WORK}/shot.png))
  message(FATAL_ERROR "the game did not end with its screenshot:\n${out}\n--- the game's log\n${log}")
endif()
message(STATUS "pressed ${keys_pressed}: as the man page says")
file(REMOVE_RECURSE ${WORK})
