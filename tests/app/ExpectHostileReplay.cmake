# Records a two-level headless autoplay run, then replays spoilt copies of it: each is refused with
# exit code 1, nothing on stdout and one line on stderr that matches the case's expectation (under
# the sanitize preset a sanitizer report would end the process otherwise). A FIFO without a writer
# and a device are refused without being read, so they never wait (TIMEOUT guards a hang).
#   cmake -DBELTWAY=<exe> -DWORK=<scratch folder> -P ExpectHostileReplay.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(run "${WORK}/run.jsonl")
execute_process(COMMAND "${BELTWAY}" --headless --autoplay --level 1 --levels 2 --seed 3 --frame-time 0.0333333
                        --record "${run}" --data-dir "${WORK}/data"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the recorded run: exit code '${rc}'\nstderr:\n${err}")
endif()
file(STRINGS "${run}" lines)
list(LENGTH lines count)
if(count LESS 701)
  message(FATAL_ERROR "the recorded run has ${count} lines; the cases below cut it at 700")
endif()
list(GET lines 0 header)

# The first `n` lines of the recording, each with its newline.
function(first_lines n out)
  math(EXPR last "${n} - 1")
  set(text "")
  foreach(i RANGE ${last})
    list(GET lines ${i} line)
    string(APPEND text "${line}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Writes the recording with the matches of the regular expression `from` in line `index` (0: the
# header) replaced by `to`.
function(spoil name index from to)
  set(text "")
  set(i 0)
  foreach(line IN LISTS lines)
    if(i EQUAL index)
      if(NOT line MATCHES "${from}")
        message(FATAL_ERROR "${name}: '${from}' is not in line ${index}: ${line}")
      endif()
      string(REGEX REPLACE "${from}" "${to}" line "${line}")
    endif()
    string(APPEND text "${line}\n")
    math(EXPR i "${i} + 1")
  endforeach()
  file(WRITE "${WORK}/${name}.jsonl" "${text}")
endfunction()

# The index of the first frame line with a pointer event, and of the end line.
set(pointer_line -1)
set(i 0)
foreach(line IN LISTS lines)
  if(pointer_line LESS 0 AND line MATCHES "\"pointers\":\\[\\[")
    set(pointer_line ${i})
  endif()
  math(EXPR i "${i} + 1")
endforeach()
math(EXPR end_line "${count} - 1")

first_lines(1 text)
file(WRITE "${WORK}/cut-after-header.jsonl" "${text}")
first_lines(300 text)
file(WRITE "${WORK}/cut-after-300.jsonl" "${text}")
first_lines(700 text)  # the first level won within it: it would replay that level and pass
file(WRITE "${WORK}/cut-after-700.jsonl" "${text}")
string(LENGTH "${text}" length)
math(EXPR length "${length} - 5")  # the newline and the end of line 700
string(SUBSTRING "${text}" 0 ${length} text)
file(WRITE "${WORK}/cut-in-a-line.jsonl" "${text}")
spoil(version-huge 0 "\"version\":1" "\"version\":1e300")
spoil(version-wraps-to-1 0 "\"version\":1" "\"version\":4294967297")
spoil(seed-huge 0 "\"seed\":3" "\"seed\":1e300")
spoil(level-huge 0 "\"level\":1" "\"level\":1e300")
spoil(levels-at-the-int-limit 0 "\"level\":1,\"levels\":2" "\"level\":2147483647,\"levels\":2147483647")
spoil(dt-huge 1 "\"dt\":0.0333333" "\"dt\":1e300")
spoil(pointer-kind-huge ${pointer_line} "\\[\\[[0-9]," "[[1e300,")
spoil(pointer-id-huge ${pointer_line} "\\[\\[([0-9]),[0-9]+," "[[\\1,1e300,")
spoil(key-code-huge 1 "}$" ",\"keys\":[[1e300,true]]}")
spoil(end-frames-huge ${end_line} "\"frames\":[0-9]+" "\"frames\":1e300")
execute_process(COMMAND mkfifo "${WORK}/fifo" RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "mkfifo failed: ${rc}")
endif()
file(WRITE "${WORK}/too-large.jsonl" "${header}\n")
execute_process(COMMAND truncate -s 17M "${WORK}/too-large.jsonl" RESULT_VARIABLE rc)  # sparse
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "truncate failed: ${rc}")
endif()

set(cases
  "cut-after-header.jsonl|is cut short after line 1, the last line read \\(its header\\)"
  "cut-after-300.jsonl|is cut short after line 300, the last line read \\({\"dt\""
  "cut-after-700.jsonl|is cut short after line 700, the last line read"
  "cut-in-a-line.jsonl|is cut short in line 700, the last line read"
  "version-huge.jsonl|line 1: recording format version 1e\\+300 is not the version 1 this build plays"
  "version-wraps-to-1.jsonl|line 1: recording format version 4294967297 is not the version 1"
  "seed-huge.jsonl|line 1: \"seed\" is 1e\\+300, not a whole number in \\[0, 4294967295\\]"
  "level-huge.jsonl|line 1: \"level\" is 1e\\+300, not a whole number in \\[1, 100000\\]"
  "levels-at-the-int-limit.jsonl|line 1: \"level\" is 2147483647, not a whole number in \\[1, 100000\\]"
  "dt-huge.jsonl|line 2: \"dt\" is 1e\\+300, not a number in \\[0, 10\\]"
  "pointer-kind-huge.jsonl|: a pointer event's kind is 1e\\+300, not a whole number in \\[0, 3\\]"
  "pointer-id-huge.jsonl|: a pointer event's id is 1e\\+300, not a whole number"
  "key-code-huge.jsonl|line 2: a key code is 1e\\+300, not a whole number"
  "end-frames-huge.jsonl|line ${count}: \"frames\" is 1e\\+300, not a whole number"
  "fifo|fifo is a FIFO, not a recording file: refused without reading it"
  "/dev/zero|/dev/zero is a character device, not a recording file: refused without reading it"
  "too-large.jsonl|too-large.jsonl holds 17825792 bytes, more than the 16777216 \\(16 MiB\\) a recording may hold")
foreach(entry IN LISTS cases)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} file)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${entry}" ${after} -1 expect)
  if(NOT IS_ABSOLUTE "${file}")
    set(file "${WORK}/${file}")
  endif()
  execute_process(COMMAND "${BELTWAY}" --replay "${file}" --data-dir "${WORK}/data" TIMEOUT 20
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL "1" OR NOT out STREQUAL "" OR NOT err MATCHES "^beltway: [^\n]*${expect}[^\n]*\n$")
    message(FATAL_ERROR "replay of ${file}: exit code '${rc}', expected 1 and a line matching '${expect}'\n"
                        "stdout:\n${out}\nstderr:\n${err}")
  endif()
endforeach()
