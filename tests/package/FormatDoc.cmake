cmake_minimum_required(VERSION 3.25)
# docs/format.md is what `beltway --dump-types` prints now.
# -DBELTWAY=<executable> -DDOC=<docs/format.md> -DOUT=<file to write the fresh output to>
execute_process(COMMAND ${BELTWAY} --dump-types OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "beltway --dump-types exited ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DOC} ${OUT} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${DOC} ${OUT} OUTPUT_VARIABLE diff)
  message(FATAL_ERROR "${DOC} is out of date with the type registry; regenerate it with\n"
                      "  beltway --dump-types > docs/format.md\n${diff}")
endif()
