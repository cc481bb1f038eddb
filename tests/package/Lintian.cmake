cmake_minimum_required(VERSION 3.25)
# The Debian packages as they ship: the source configured with the preset `package` (release, only
# what ships, under /usr) in a tree of its own, built, packed by CPack; lintian (pedantic, info tags
# shown) prints no error and no warning on either package, and appstreamcli accepts the game's
# AppStream metainfo. Without lintian or appstreamcli the test is skipped, unless CI is set
# (scripts/install-deps installs both).
# -DCPACK=<cpack> -DSOURCE_DIR=<sources> -DTREE=<folder of the package tree, kept between runs>
# -DLAUNCHER=<compiler launcher or empty> -DJOBS=<parallel build jobs>
include(${CMAKE_CURRENT_LIST_DIR}/Common.cmake)

beltway_find_tools(lintian appstreamcli)

set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} --preset package -B ${TREE})
if(LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
beltway_run(ignored ${configure})
beltway_run(ignored ${CMAKE_COMMAND} --build ${TREE} -j ${JOBS})
beltway_fresh_work_folder(work lintian)
beltway_run(ignored ${CPACK} --config ${TREE}/CPackConfig.cmake -G DEB -B ${work})
file(GLOB debs ${work}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected the two packages beltway and beltway-dev, cpack made: ${debs}")
endif()

# lintian exits 0 on warnings; its lines are what count. Info and pedantic lines are shown, each one
# looked at: what is left is named in the README with its reason.
execute_process(COMMAND ${found_lintian} --display-info --display-experimental --pedantic --tag-display-limit 0 ${debs}
                OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE rc)
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" faults "${report}")
if(faults OR NOT rc MATCHES "^[01]$")
  message(FATAL_ERROR "lintian (exit ${rc}) finds faults in the packages:\n${report}\n${errors}")
endif()
message(STATUS "lintian: no error, no warning; the rest:\n${report}")

# The metainfo as the game's package installs it.
file(GLOB game_deb ${work}/beltway_*.deb)
beltway_run(ignored dpkg-deb -x ${game_deb} ${work}/root)
file(GLOB metainfo ${work}/root/usr/share/metainfo/*.metainfo.xml)
if(NOT metainfo)
  message(FATAL_ERROR "the game's package has no AppStream metainfo in usr/share/metainfo")
endif()
beltway_run(validated ${found_appstreamcli} validate --pedantic --no-net --explain ${metainfo})
message(STATUS "appstreamcli: ${validated}")
file(REMOVE_RECURSE ${work})
