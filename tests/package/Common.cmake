# Shared by the packaging tests: a fresh work folder outside the build and source trees, so what
# runs there cannot reach the repository by a path relative to itself.
function(beltway_fresh_work_folder out name)
  execute_process(COMMAND mktemp -d -t beltway-${name}-XXXXXXXX OUTPUT_VARIABLE work RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0 OR NOT IS_DIRECTORY "${work}")
    message(FATAL_ERROR "mktemp -d could not make a temporary folder")
  endif()
  set(${out} "${work}" PARENT_SCOPE)
endfunction()

# Runs a command; stops the test with its output unless it exits 0. The output goes to `out`.
function(beltway_run out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr RESULT_VARIABLE rc ${BELTWAY_RUN_OPTIONS})
  if(NOT rc EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command}\nexited ${rc}\n--- stdout\n${stdout}\n--- stderr\n${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

function(beltway_expect_file path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "missing: ${path}")
  endif()
endfunction()
