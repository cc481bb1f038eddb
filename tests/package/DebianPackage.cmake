cmake_minimum_required(VERSION 3.25)
# The Debian packages, made from this build, unpacked into a temporary root (dpkg -x) with no
# repository in reach: the game answers --version, waits at the tap-to-play panel headless with its
# assets found beside its executable, and its autopilot wins level 1; the library package carries
# the headers, the CMake package and beltway.pc.
# -DCPACK=<cpack> -DBINARY_DIR=<build tree> -DVERSION=<project version> -DPREFIX=<install prefix>
# -DLIBDIR=<library folder under it> -DINSTALLED_ASSETS=<the assets folder under the prefix>
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)
beltway_fresh_work_folder(work deb)

beltway_run(ignored ${CPACK} --config ${BINARY_DIR}/CPackConfig.cmake -G DEB -B ${work}/out)
file(GLOB game_deb ${work}/out/beltway_*.deb)
file(GLOB dev_deb ${work}/out/beltway-dev_*.deb)
if(NOT game_deb OR NOT dev_deb)
  file(GLOB made ${work}/out/*)
  message(FATAL_ERROR "expected beltway_*.deb and beltway-dev_*.deb, cpack made: ${made}")
endif()
beltway_run(ignored dpkg-deb -x ${game_deb} ${work}/root)
beltway_run(ignored dpkg-deb -x ${dev_deb} ${work}/root)

# The packages install under the prefix the build was configured with.
set(root ${work}/root${PREFIX})
foreach(file games/beltway share/applications/beltway.desktop share/icons/hicolor/48x48/apps/beltway.png
             share/icons/hicolor/64x64/apps/beltway.png share/icons/hicolor/128x128/apps/beltway.png
             share/icons/hicolor/256x256/apps/beltway.png share/icons/hicolor/scalable/apps/beltway.svg
             share/metainfo/org.beltway.beltway.metainfo.xml share/man/man6/beltway.6.gz
             share/doc/beltway/copyright share/doc/beltway/changelog.gz
             share/doc/beltway-dev/copyright share/doc/beltway-dev/changelog.gz
             share/games/beltway/assets/scenes/Game.json
             ${LIBDIR}/cmake/Beltway/BeltwayConfig.cmake ${LIBDIR}/cmake/Beltway/BeltwayEngineTargets.cmake
             ${LIBDIR}/pkgconfig/beltway.pc include/beltway/engine/scene/Engine.h include/beltway/toolkit/ToolkitTypes.h)
  beltway_expect_file(${root}/${file})
endforeach()
file(GLOB_RECURSE dot_files ${root}/share/games/beltway/assets/.*)
if(dot_files)
  message(FATAL_ERROR "the repository's own dot files are installed: ${dot_files}")
endif()
if(EXISTS ${root}/include/beltway/engine/physics/detail/PhysicsState.h)
  message(FATAL_ERROR "the physics internals (the headers that name Bullet) are installed")
endif()

set(BELTWAY_RUN_OPTIONS WORKING_DIRECTORY ${work})
beltway_run(version ${root}/games/beltway --version)
if(NOT version STREQUAL "beltway ${VERSION}\n")
  message(FATAL_ERROR "--version printed '${version}'")
endif()
beltway_run(run ${root}/games/beltway --headless --seconds 2 --data-dir ${work}/data)
string(FIND "${run}" "assets folder ${root}/share/games/beltway/assets," at)
if(at EQUAL -1)
  message(FATAL_ERROR "the unpacked game did not use its own assets:\n${run}")
endif()
if(NOT run MATCHES "after 120 frames and 2.00 s of game time: waiting for the first tap")
  message(FATAL_ERROR "the unpacked game did not wait at the tap-to-play panel:\n${run}")
endif()
# And the autopilot plays level 1 from there, to the win.
beltway_run(played ${root}/games/beltway --headless --autoplay --levels 1 --data-dir ${work}/autoplay-data)
if(NOT played MATCHES "^level 1 won time [0-9.]+ delivered [0-9]+ lost [0-9]+ frames [0-9]+\nhash [0-9a-f]+\n$")
  message(FATAL_ERROR "the unpacked game's autopilot did not win level 1:\n${played}")
endif()

# The same executable alone, away from its data and from the build tree, finds no assets: it never
# falls back on the sources it was built from. (Skipped where a copy is installed under the
# configured prefix, which it would rightly find.)
file(MAKE_DIRECTORY ${work}/alone)
file(COPY ${root}/games/beltway DESTINATION ${work}/alone)
execute_process(COMMAND ${work}/alone/beltway --headless --seconds 1 --data-dir ${work}/data
                WORKING_DIRECTORY ${work} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT IS_DIRECTORY "${INSTALLED_ASSETS}")
  if(NOT rc EQUAL 1 OR NOT err MATCHES "beltway: no assets folder found \\(looked in [^\n]*; give one with --assets-dir\\)")
    message(FATAL_ERROR "a lone executable should find no assets (exit 1), got ${rc}:\n${out}\n${err}")
  endif()
endif()
file(REMOVE_RECURSE ${work})
