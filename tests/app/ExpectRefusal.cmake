# Runs beltway on a prepared assets folder and expects it to refuse with exit code 1 and a line on
# stderr that matches EXPECT (never a crash, never a run).
#   cmake -DBELTWAY=<exe> -DWORK=<scratch folder> -DCASE=<missing|file|broken|no-template|no-material|no-spawner> -DEXPECT=<regex> -P ExpectRefusal.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
set(assets "${WORK}/assets")
if(CASE STREQUAL "missing")
  # nothing there
elseif(CASE STREQUAL "file")
  file(WRITE "${assets}" "not a folder")
elseif(CASE STREQUAL "broken")
  file(WRITE "${assets}/scenes/Demo.json" "{\"format\": \"scene\", \"objects\": [")
elseif(CASE STREQUAL "no-template")
  file(WRITE "${assets}/scenes/Demo.json"
       "{\"format\": \"scene\", \"objects\": [{\"name\": \"Spawner\", \"components\": [{\"type\": \"DemoSpawner\", "
       "\"fields\": {\"bagTemplate\": {\"asset\": \"templates/DemoBag\", \"component\": \"DemoBag\"}}}]}]}")
elseif(CASE STREQUAL "no-material")
  file(WRITE "${assets}/scenes/Demo.json"
       "{\"format\": \"scene\", \"objects\": [{\"name\": \"Floor\", \"components\": [{\"type\": \"MeshRenderer\", "
       "\"fields\": {\"sharedMaterials\": [\"materials/Floor\"]}}]}]}")
elseif(CASE STREQUAL "no-spawner")
  file(WRITE "${assets}/scenes/Demo.json" "{\"format\": \"scene\", \"objects\": [{\"name\": \"Spawner\"}]}")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
execute_process(COMMAND "${BELTWAY}" --assets-dir "${assets}" --data-dir "${WORK}/data" --seconds 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "1")
  message(FATAL_ERROR "expected exit code 1, got '${rc}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "stderr does not match '${EXPECT}':\n${err}")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "a refused start prints nothing on stdout, got:\n${out}")
endif()
