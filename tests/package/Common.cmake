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

# Finds each tool the test needs (found_<tool> holds its path). A missing one skips the test: the
# macro returns from the calling script with a line the tests' SKIP_REGULAR_EXPRESSION matches;
# with CI set it fails instead (scripts/install-deps installs them all).
macro(beltway_find_tools)
  foreach(tool ${ARGN})
    find_program(found_${tool} ${tool})
    if(NOT found_${tool})
      if(DEFINED ENV{CI})
        message(FATAL_ERROR "${tool} is not installed, and CI needs it (scripts/install-deps installs it)")
      endif()
      message("${tool} is not installed: skipped")
      return()
    endif()
  endforeach()
endmacro()
