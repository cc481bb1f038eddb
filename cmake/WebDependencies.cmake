# Dependencies of the browser build. Bullet and the Dear ImGui sources come from Debian source
# packages built with this compiler by scripts/web-deps (reached through build/web-deps); nlohmann-json,
# CLI11 and stb are Debian's header-only packages. Their folders sit among the host's system
# headers, which must not shadow the compiler's own C library, so each is reached through a
# link of its own folder in the build tree.
set(BELTWAY_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps" CACHE PATH "What scripts/web-deps built")
set(BELTWAY_HOST_INCLUDE "/usr/include" CACHE PATH "Where the header-only Debian packages are")

if(NOT EXISTS "${BELTWAY_WEB_DEPS}/bullet/stamp" OR NOT EXISTS "${BELTWAY_WEB_DEPS}/imgui/stamp")
  message(FATAL_ERROR "The web build's libraries are missing: run scripts/web-deps first")
endif()

set(host_links "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_links}")
foreach(folder nlohmann CLI stb)
  if(NOT EXISTS "${BELTWAY_HOST_INCLUDE}/${folder}")
    message(FATAL_ERROR "${BELTWAY_HOST_INCLUDE}/${folder} is missing (scripts/install-deps installs it)")
  endif()
  if(NOT EXISTS "${host_links}/${folder}")
    file(CREATE_LINK "${BELTWAY_HOST_INCLUDE}/${folder}" "${host_links}/${folder}" SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${host_links}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${host_links}")
add_library(Threads::Threads INTERFACE IMPORTED)  # the web build runs on the page's one thread

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${BELTWAY_WEB_DEPS}/bullet/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${BELTWAY_WEB_DEPS}/bullet/lib/libBulletDynamics.a"
                      "${BELTWAY_WEB_DEPS}/bullet/lib/libBulletCollision.a" "${BELTWAY_WEB_DEPS}/bullet/lib/libLinearMath.a")

add_library(beltway_imgui STATIC "${BELTWAY_WEB_DEPS}/imgui/imgui.cpp" "${BELTWAY_WEB_DEPS}/imgui/imgui_draw.cpp"
                                 "${BELTWAY_WEB_DEPS}/imgui/imgui_tables.cpp" "${BELTWAY_WEB_DEPS}/imgui/imgui_widgets.cpp")
target_include_directories(beltway_imgui SYSTEM PUBLIC "${BELTWAY_WEB_DEPS}/imgui")
# WebGL2 cannot draw from a base vertex, so a long draw list needs 32-bit indices.
target_compile_definitions(beltway_imgui PUBLIC "ImDrawIdx=unsigned int")
add_library(PkgConfig::IMGUI ALIAS beltway_imgui)
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE "${host_links}/stb")

# C++ exceptions carry the engine's load errors (a broken file is an error, not an abort). The
# WebAssembly instructions for them (every current browser has them) make a smaller and faster
# binary than the JavaScript-emulated ones: about 210 KB less gzip-compressed.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Coroutines: clang 14 with the C++ library's <experimental/coroutine> (see web-include/coroutine).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcoroutines-ts>)
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/web-include")

# The optimising link runs the compiler's JavaScript tools, which need Debian's node-acorn; the
# node on the path may be one that does not look in Debian's module folder.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()
