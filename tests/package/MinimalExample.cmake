cmake_minimum_required(VERSION 3.25)
# examples/minimal builds against a temporary install of this build's library (cmake --install)
# and runs, found once with find_package(Beltway CONFIG) and once with pkg-config.
# -DBINARY_DIR=<build tree> -DEXAMPLE=<examples/minimal> -DCXX=<compiler> -DGENERATOR=<generator>
# -DWINDOW_CHECK=<tests/package/window-check> when the window layer is built
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
beltway_fresh_work_folder(work example)
set(prefix ${work}/prefix)
beltway_run(ignored ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix} --component dev)

# The CMake package.
beltway_run(ignored ${CMAKE_COMMAND} -S ${EXAMPLE} -B ${work}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
            -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug)
beltway_run(ignored ${CMAKE_COMMAND} --build ${work}/build)
beltway_run(out ${work}/build/minimal)
if(NOT out MATCHES "minimal: Turntable turned 2 times at 180 degrees a second")
  message(FATAL_ERROR "the example built with the CMake package printed:\n${out}")
endif()

# pkg-config, without --static: beltway.pc names Bullet, which its static libraries need, in Requires.
file(GLOB_RECURSE beltway_pc ${prefix}/beltway.pc)
get_filename_component(beltway_pc_dir "${beltway_pc}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${beltway_pc_dir})
beltway_run(flags pkg-config --cflags --libs beltway)
string(STRIP "${flags}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
beltway_run(ignored ${CXX} -o ${work}/minimal-pc ${EXAMPLE}/main.cpp ${EXAMPLE}/Spinner.cpp
            "-DMINIMAL_ASSETS_DIR=\"${EXAMPLE}/assets\"" ${flags})
beltway_run(out ${work}/minimal-pc)
if(NOT out MATCHES "minimal: Turntable turned 2 times at 180 degrees a second")
  message(FATAL_ERROR "the example built with pkg-config printed:\n${out}")
endif()
# The window layer links from the package too (it opens a window only where a display is).
if(WINDOW_CHECK)
  beltway_run(ignored ${CMAKE_COMMAND} -S ${WINDOW_CHECK} -B ${work}/window-build -G ${GENERATOR}
              -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug)
  beltway_run(ignored ${CMAKE_COMMAND} --build ${work}/window-build)
  beltway_run(out ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${work}/window-build/window_check)
  if(NOT out MATCHES "window_check: no window: ")
    message(FATAL_ERROR "the window check, run without a display, printed:\n${out}")
  endif()
endif()
file(REMOVE_RECURSE ${work})
