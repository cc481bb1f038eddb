# The level editor in a window under a virtual display, as a designer uses it: `beltway --edit 3`
# on a copy of the assets folder, a mouse drag of the blue pad by two units across and one along
# the belt, Ctrl+S. The saved file must differ from the shipped one in that section's place alone.
# Skipped without xvfb-run and xdotool unless CI is set.
#   cmake -DBELTWAY=<beltway> -DASSETS=<assets folder> -DWORK=<scratch folder> -P ExpectEditorWindow.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../package/Common.cmake)
beltway_find_tools(xvfb-run xdotool)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${ASSETS}/ DESTINATION ${WORK}/assets)

# At 1000 x 700 the plan shows 35 pixels a unit; the blue pad of level 3 is centred at (212, 332).
file(WRITE ${WORK}/drive.sh "set -u
SDL_AUDIODRIVER=dummy '${BELTWAY}' --window 1000x700 --edit 3 --assets-dir '${WORK}/assets' \\
  --data-dir '${WORK}/data' > '${WORK}/log' 2>&1 &
pid=$!
window=$(xdotool search --sync --name Beltway | head -n 1)
for i in $(seq 150); do grep -q 'level editor opened' '${WORK}/log' && break; sleep 0.2; done
sleep 1.5
xdotool windowfocus --sync \"$window\"
xdotool mousemove --window \"$window\" 212 332
sleep 0.5
xdotool mousedown 1
sleep 0.5
for k in 1 2 3 4 5 6 7; do xdotool mousemove --window \"$window\" $((212 + k * 10)) $((332 - k * 5)); sleep 0.2; done
sleep 0.5
xdotool mouseup 1
sleep 0.8
for i in 1 2 3 4 5 6; do
  xdotool key ctrl+s
  for j in $(seq 10); do grep -q 'level editor: Saved' '${WORK}/log' && break 2; sleep 0.3; done
done
# The window closes as its own close does (SDL turns the signal into a quit).
kill -TERM $pid
wait $pid
echo \"exit $?\"
")
execute_process(COMMAND ${found_xvfb-run} -a -s "-screen 0 1280x800x24" bash ${WORK}/drive.sh
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${WORK}/log log)
if(NOT rc EQUAL 0 OR NOT out MATCHES "exit 0")
  message(FATAL_ERROR "the editor under xvfb-run failed (${rc}):\n${out}\n${err}\n--- the game's log\n${log}")
endif()
foreach(line "The level editor opened levels/Level03.json" "level editor: Saved")
  string(FIND "${log}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the log lacks '${line}':\n${log}")
  endif()
endforeach()
# JSON lines hold brackets, which CMake's lists do not take: diff compares them.
execute_process(COMMAND diff ${ASSETS}/levels/Level03.json ${WORK}/assets/levels/Level03.json
                OUTPUT_VARIABLE changes RESULT_VARIABLE diff_rc)
set(expected "41c41\n<           \"localPosition\": [-4.1, 0.0, 6.5]\n---\n>           \"localPosition\": [-2.1, 0.0, 7.5]\n")
if(NOT changes STREQUAL expected)
  message(FATAL_ERROR "the saved level should differ in the blue section's place alone; the change:\n${changes}\n${log}")
endif()
message(STATUS "the editor moved the blue section to (-2.1, 0, 7.5) and saved that line alone")
