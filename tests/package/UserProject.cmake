cmake_minimum_required(VERSION 3.25)
# A headless user of the library (tests/package/user-project): on a staged install of the library
# alone, with a pkg-config search path that holds Bullet's and nlohmann/json's files and no SDL2,
# it asks for COMPONENTS engine toolkit without a C++ standard of its own, configures, builds and
# runs. Then the same program is built with plain `pkg-config --cflags --libs beltway` (no --static)
# and runs.
# -DBINARY_DIR=<build tree> -DPROJECT=<tests/package/user-project> -DCXX=<compiler> -DGENERATOR=<generator>
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
beltway_fresh_work_folder(work user)
set(prefix ${work}/prefix)
beltway_run(ignored ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix} --component dev)
file(GLOB_RECURSE beltway_pc ${prefix}/beltway.pc)
get_filename_component(beltway_pc_dir "${beltway_pc}" DIRECTORY)

# pkg-config sees Bullet, nlohmann/json and Beltway, nothing else of the system.
foreach(module bullet nlohmann_json)
  beltway_run(dir pkg-config --variable=pcfiledir ${module})
  string(STRIP "${dir}" dir)
  file(COPY ${dir}/${module}.pc DESTINATION ${work}/pkgconfig)
endforeach()
set(ENV{PKG_CONFIG_LIBDIR} "${work}/pkgconfig:${beltway_pc_dir}")
unset(ENV{PKG_CONFIG_PATH})
execute_process(COMMAND pkg-config --exists sdl2 RESULT_VARIABLE rc)
if(rc EQUAL 0)
  message(FATAL_ERROR "pkg-config still finds sdl2 with PKG_CONFIG_LIBDIR=$ENV{PKG_CONFIG_LIBDIR}")
endif()

beltway_run(ignored ${CMAKE_COMMAND} -S ${PROJECT} -B ${work}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
            -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug)
beltway_run(ignored ${CMAKE_COMMAND} --build ${work}/build)
beltway_run(out ${work}/build/user)
if(NOT out MATCHES "^user: 60 frames, quadratic ease-in at 0.5 is 0.25\n$")
  message(FATAL_ERROR "the user project built with the CMake package printed:\n${out}")
endif()

beltway_run(flags pkg-config --cflags --libs beltway)
string(STRIP "${flags}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
beltway_run(ignored ${CXX} -o ${work}/user-pc ${PROJECT}/main.cpp ${flags})
beltway_run(out ${work}/user-pc)
if(NOT out MATCHES "^user: 60 frames")
  message(FATAL_ERROR "the user program built with pkg-config --libs beltway printed:\n${out}")
endif()
file(REMOVE_RECURSE ${work})
