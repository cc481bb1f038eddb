cmake_minimum_required(VERSION 3.25)
# Every header the library installs compiles on its own (tests/package/header-check), and only the
# public ones are installed: none of the internals that no public header includes.
# -DBINARY_DIR=<build tree> -DPROJECT=<tests/package/header-check> -DCXX=<compiler> -DGENERATOR=<generator>
# -DJOBS=<parallel build jobs>
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
beltway_fresh_work_folder(work headers)
set(prefix ${work}/prefix)
beltway_run(ignored ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix} --component dev)
set(include_root ${prefix}/include/beltway)
foreach(internal engine/web engine/core/detail engine/physics/detail)
  if(EXISTS ${include_root}/${internal})
    message(FATAL_ERROR "the internals ${internal}/ are installed")
  endif()
endforeach()
beltway_run(ignored ${CMAKE_COMMAND} -S ${PROJECT} -B ${work}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
            -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE= -DINCLUDE_ROOT=${include_root})
beltway_run(ignored ${CMAKE_COMMAND} --build ${work}/build -j ${JOBS})
file(REMOVE_RECURSE ${work})
