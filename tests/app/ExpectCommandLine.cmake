# Runs beltway with a command line and checks its exit code and both outputs, each matched whole.
#   cmake -DBELTWAY=<exe> "-DARGS=<arguments, separated by |>" -DEXIT=<code>
#         "-DSTDOUT=<regex>" "-DSTDERR=<regex>" -P ExpectCommandLine.cmake
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND "${BELTWAY}" ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "${EXIT}")
  message(FATAL_ERROR "beltway ${args}: expected exit code ${EXIT}, got '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT out MATCHES "^${STDOUT}$")
  message(FATAL_ERROR "beltway ${args}: stdout does not match '${STDOUT}':\n${out}")
endif()
if(NOT err MATCHES "^${STDERR}$")
  message(FATAL_ERROR "beltway ${args}: stderr does not match '${STDERR}':\n${err}")
endif()
