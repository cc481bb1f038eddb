# Makes BUILD/dist/, the browser edition as a static host serves it (run by app/web/CMakeLists.txt
# after each link): the files of SHIPPED, the service worker sw.js caching them, and beside each
# file its .br (brotli, best) and .gz (gzip -9) twin; PNG files go as they are.
#   cmake -DSHIPPED=a;b;... -DBUILD=... -DPAGE=app/web -DICON=packaging/beltway.png
#         -DCONVERT=... -DBROTLI=... -DGZIP=... -P cmake/WebDist.cmake
# sw.js names its cache after a hash of every shipped file's contents, so a build that changes any
# of them is a new release for the players' browsers, and an unchanged one is not.
cmake_minimum_required(VERSION 3.25)
set(dist "${BUILD}/dist")
file(REMOVE_RECURSE "${dist}")
file(MAKE_DIRECTORY "${dist}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    string(JOIN " " line ${ARGN})
    message(FATAL_ERROR "web dist: '${line}' failed (${result})")
  endif()
endfunction()

file(SIZE "${BUILD}/beltway.js" BELTWAY_JS_BYTES)
file(SIZE "${BUILD}/beltway.wasm" BELTWAY_WASM_BYTES)
file(SIZE "${BUILD}/beltway.data" BELTWAY_DATA_BYTES)
foreach(name ${SHIPPED})
  set(out "${dist}/${name}")
  if(name STREQUAL "index.html")
    configure_file("${PAGE}/beltway.html" "${out}" COPYONLY)
  elseif(name STREQUAL "loader.js")
    configure_file("${PAGE}/loader.js" "${out}" @ONLY)  # the sizes its progress bar counts
  elseif(name STREQUAL "manifest.webmanifest")
    configure_file("${PAGE}/manifest.webmanifest" "${out}" COPYONLY)
  elseif(name MATCHES "^icon-([0-9]+)\\.png$")
    run("${CONVERT}" "${ICON}" -filter Lanczos -resize "${CMAKE_MATCH_1}x${CMAKE_MATCH_1}" -strip "${out}")
  elseif(name MATCHES "^icon-maskable-([0-9]+)\\.png$")
    # A launcher may cut a maskable icon to any shape that keeps its middle 80 %: the picture fills
    # that middle on the manifest's background colour, so a round mask takes only its corners.
    math(EXPR inner "${CMAKE_MATCH_1} * 80 / 100")
    run("${CONVERT}" "${ICON}" -filter Lanczos -resize "${inner}x${inner}" -background "#576b8c" -gravity center
        -extent "${CMAKE_MATCH_1}x${CMAKE_MATCH_1}" -strip "${out}")
  elseif(EXISTS "${PAGE}/${name}")  # a file of the page as it is (phone.js, favicon.png)
    configure_file("${PAGE}/${name}" "${out}" COPYONLY)
  elseif(EXISTS "${BUILD}/${name}")
    configure_file("${BUILD}/${name}" "${out}" COPYONLY)
  else()
    message(FATAL_ERROR "web dist: ${name} is listed as shipped, but nothing makes it")
  endif()
endforeach()

# The release's name: the hash of the shipped files' hashes, in the list's order.
set(hashes "")
set(files_js "")
foreach(name ${SHIPPED})
  file(SHA256 "${dist}/${name}" hash)
  string(APPEND hashes "${hash} ${name}\n")
  string(APPEND files_js "  '${name}',\n")
endforeach()
string(SHA256 release "${hashes}")
string(SUBSTRING "${release}" 0 16 BELTWAY_RELEASE)
string(REGEX REPLACE ",\n$" "\n" BELTWAY_SHIPPED_FILES "${files_js}")
configure_file("${PAGE}/sw.js" "${dist}/sw.js" @ONLY)

foreach(name ${SHIPPED} sw.js)
  if(name MATCHES "\\.png$")
    continue()
  endif()
  run("${GZIP}" -9 -n -k -f "${dist}/${name}")
  run("${BROTLI}" -q 11 -k -f "${dist}/${name}")
endforeach()
message(STATUS "web dist: release ${BELTWAY_RELEASE} in ${dist}")
