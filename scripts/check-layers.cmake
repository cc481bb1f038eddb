# Checks that every #include of the project points down the layers (DESIGN.md, "Layers").
#
#   cmake -DSOURCE_DIR=<project folder> -P scripts/check-layers.cmake
#
# Run by CTest as layers.IncludeDirection. Prints one line per wrong include (file:line, the unit
# of the file, the include and the unit it names) and fails when there is any.
#
# A unit is a module folder of engine/ (engine/core, engine/scene, ...), the top of engine/ itself
# (engine/EngineTypes.*, the registration of every engine type), or a whole top-level folder
# (toolkit, debug, game, gamedebug, play, editor, app, bench, fuzz, docs, examples); tests/ splits into the test
# binaries and their support folder. A quoted include resolves as the compiler resolves it: beside
# the including file, then from the project folder, then (for tests) from tests/. Includes that
# resolve to nothing of ours (system headers) are not checked here; the third-party rules at the
# end cover the ones that matter.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project folder> -P check-layers.cmake")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# ---- the allowed graph ------------------------------------------------------------------------
# Order: core < math < scene < data < {physics, render, ui, input, gui, tween, animation, haptics,
# audio, analytics} < engine (top) < {gl, sdl, web}. Within the middle group a module includes a sibling
# only where the code needs it: ui uses input's pointer record, gui lays out with ui's text options and
# reads input, tween fades ui's images; sdl drives gl, and so does web (the browser build's). A unit may always include itself.
# (Space-separated, as the rows are text.)
set(base "engine/core engine/math engine/scene engine/data")
set(headless "${base} engine/physics engine/render engine/ui engine/input engine/gui engine/tween \
engine/animation engine/haptics engine/audio engine/analytics engine")
set(window "engine/gl engine/sdl engine/web")

set(LAYERS
  #  unit                     may include
  "engine/core              |"
  "engine/math              | engine/core"
  "engine/scene             | engine/core engine/math"
  "engine/data              | ${base}"
  "engine/physics           | ${base}"
  "engine/render            | ${base}"
  "engine/input             | ${base}"
  "engine/ui                | ${base} engine/input"
  "engine/gui               | ${base} engine/input engine/ui"
  "engine/tween             | ${base} engine/ui"
  "engine/animation         | ${base}"
  "engine/haptics           | ${base}"
  "engine/analytics         | ${base}"
  "engine/audio             | ${base}"
  "engine                   | ${headless}"
  "engine/gl                | ${headless}"
  "engine/sdl               | ${headless} engine/gl"
  "engine/web               | ${headless} engine/gl"
  "toolkit                  | ${headless}"
  "debug                    | ${headless} toolkit"
  "game                     | ${headless} toolkit"
  # The debug tools in the running game: the one unit that sees both the game and the debug
  # library, so that neither of those two sees the other.
  "gamedebug                | ${headless} toolkit debug game"
  # A player of the game, above it: the autopilot, headless play, recording, the win-rate figures.
  "play                     | ${headless} toolkit game"
  # The level editor's document, headless: above the game (its tests play the levels it saves).
  "editor                   | ${headless} toolkit game"
  # app also takes the benchmarks' malloc-level allocation counter for `beltway --bench`.
  "app                      | ${headless} ${window} toolkit debug game gamedebug play editor bench"
  # tests may include the layer under test (and what it stands on) and their own support code;
  # only the window layer's tests (tests/engine/gl, tests/engine/sdl) link the window layer.
  "tests/support            | ${headless} toolkit debug game"
  "tests/play               | ${headless} toolkit game play tests/support"
  "tests/engine             | ${headless} tests/support"
  "tests/engine-window      | ${headless} ${window} tests/support"
  "tests/toolkit            | ${headless} toolkit tests/support"
  "tests/debug              | ${headless} toolkit debug tests/support"
  "tests/game               | ${headless} toolkit game tests/support"
  "tests/editor             | ${headless} toolkit game play editor tests/support"
  "tests/soak               | ${headless} toolkit game play tests/support"
  "tests/gamedebug          | ${headless} toolkit debug game gamedebug tests/support"
  "tests/app                | ${headless} ${window} toolkit debug game gamedebug play editor app tests/support"
  "tests/kill               | ${headless} toolkit"
  # the packaging tests link the installed library, the window layer included
  "tests/package            | ${headless} ${window} toolkit"
  "bench                    | ${headless} ${window} toolkit debug game play"
  "fuzz                     | ${headless} toolkit debug game play"
  # the guides' examples and the example games: what a game of its own may use
  "docs                     | ${headless} toolkit"
  "examples                 | ${headless} toolkit"
)

# Known upward includes, each with its reason; an entry is "including file | unit it may name".
set(EXCEPTIONS
  # The engine installs the physics world as its first subsystem when it starts, so the physics
  # step runs before any other module's passes from the first frame on.
  "engine/scene/Engine.cpp | engine/physics"
)

# Third-party headers and the files that may include them (angle includes; both sides are
# regular expressions, the right side matched against the including file's path).
set(THIRD_PARTY
  # Bullet stays behind the physics sources: their .cpp files and internal headers, never a public
  # header; the physics benchmarks (the pile, the stress hall's replica) and the sleep test each hold
  # a raw Bullet baseline of their own.
  "^(bt[A-Z][A-Za-z0-9_]*\\.h|Bullet[A-Za-z]*/.*|LinearMath/.*)$ | ^engine/physics/([^/]+\\.cpp|detail/.*)$ ^bench/(physics|stress_replica)_bench\\.cpp$ ^tests/engine/physics/SleepTests\\.cpp$"
  # The display stack: only the window layer, its tests, the windowed half of the app and the
  # app's tests in a window (tests/app/window, a program of its own that opens the real game).
  "^(SDL[A-Za-z0-9_]*\\.h|SDL2/.*|GL/.*|imgui[A-Za-z0-9_]*\\.h|stb_[A-Za-z0-9_]*\\.h)$ | ^engine/(gl|sdl|web)/ ^tests/engine/(gl|sdl)/ ^app/ ^tests/app/window/"
  # The browser build's platform: the compiler's HTML5 and WebGL2 headers, only in the web layer,
  # the renderer's GL header and the app.
  "^(emscripten\\.h|emscripten/.*|GLES3/.*)$ | ^engine/(gl|web)/ ^app/"
)

# ---- units -------------------------------------------------------------------------------------
set(ENGINE_MODULES core math scene data physics render ui input gui tween animation haptics analytics gl sdl web)

# The unit of a path relative to SOURCE_DIR; empty when it is none of ours.
function(unit_of rel out)
  set(unit "")
  if(rel MATCHES "^engine/([^/]+)/")
    list(FIND ENGINE_MODULES "${CMAKE_MATCH_1}" i)
    if(i GREATER_EQUAL 0)
      set(unit "engine/${CMAKE_MATCH_1}")
    endif()
  elseif(rel MATCHES "^engine/[^/]+$")
    set(unit "engine")
  elseif(rel MATCHES "^tests/engine/(gl|sdl)/")
    set(unit "tests/engine-window")
  elseif(rel MATCHES "^tests/([^/]+)/")
    set(unit "tests/${CMAKE_MATCH_1}")
  elseif(rel MATCHES "^(toolkit|debug|game|gamedebug|play|editor|app|bench|fuzz|docs|examples)/")
    set(unit "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${unit}" PARENT_SCOPE)
endfunction()

# The module that owns a detail/ header: the folder that holds the detail/ folder.
function(detail_owner rel out)
  set(owner "")
  if(rel MATCHES "^(.*)/detail/")
    set(owner "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

function(split_row row key_out values_out)
  # The first " |": keys hold no spaces, while patterns may hold bars of their own.
  string(FIND "${row}" " |" bar)
  string(SUBSTRING "${row}" 0 ${bar} key)
  math(EXPR after "${bar} + 2")
  string(SUBSTRING "${row}" ${after} -1 values)
  string(STRIP "${key}" key)
  string(STRIP "${values}" values)
  string(REGEX REPLACE "[ \t]+" ";" values "${values}")
  set(${key_out} "${key}" PARENT_SCOPE)
  set(${values_out} "${values}" PARENT_SCOPE)
endfunction()

foreach(row IN LISTS LAYERS)
  split_row("${row}" unit allowed)
  set("ALLOWED_${unit}" ${allowed})
  set("KNOWN_${unit}" TRUE)
endforeach()

# ---- the walk ----------------------------------------------------------------------------------
set(files "")
foreach(top engine toolkit debug game gamedebug play editor app tests bench fuzz docs examples)
  if(IS_DIRECTORY "${SOURCE_DIR}/${top}")
    file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}"
         "${SOURCE_DIR}/${top}/*.h" "${SOURCE_DIR}/${top}/*.hpp" "${SOURCE_DIR}/${top}/*.inl"
         "${SOURCE_DIR}/${top}/*.cpp" "${SOURCE_DIR}/${top}/*.cc")
    list(APPEND files ${found})
  endif()
endforeach()
list(SORT files)

set(failures 0)
set(checked 0)
foreach(rel IN LISTS files)
  unit_of("${rel}" unit)
  if(unit STREQUAL "")
    continue()
  endif()
  if(NOT KNOWN_${unit})
    message("${rel}: the unit ${unit} has no row in the table of this script")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  get_filename_component(dir "${rel}" DIRECTORY)
  set(is_header FALSE)
  if(rel MATCHES "\\.(h|hpp|inl)$")
    set(is_header TRUE)
  endif()
  detail_owner("${rel}" own_detail_owner)

  file(STRINGS "${SOURCE_DIR}/${rel}" lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(inc "${CMAKE_MATCH_2}")
    math(EXPR checked "${checked} + 1")

    if(kind STREQUAL "<")
      foreach(rule IN LISTS THIRD_PARTY)
        split_row("${rule}" pattern users)
        if(inc MATCHES "${pattern}")
          set(may FALSE)
          foreach(user IN LISTS users)
            if(rel MATCHES "${user}")
              set(may TRUE)
            endif()
          endforeach()
          if(NOT may)
            string(JOIN " " where ${users})
            message("${rel}:${n}: ${unit} may not include <${inc}> (only files matching: ${where})")
            math(EXPR failures "${failures} + 1")
          endif()
        endif()
      endforeach()
      continue()
    endif()

    # Resolve the quoted include as the compiler does.
    set(target "")
    if(EXISTS "${SOURCE_DIR}/${dir}/${inc}")
      file(RELATIVE_PATH target "${SOURCE_DIR}" "${SOURCE_DIR}/${dir}/${inc}")
    elseif(EXISTS "${SOURCE_DIR}/${inc}")
      set(target "${inc}")
    elseif(rel MATCHES "^tests/" AND EXISTS "${SOURCE_DIR}/tests/${inc}")
      set(target "tests/${inc}")
    endif()
    if(target STREQUAL "")
      continue()
    endif()
    unit_of("${target}" to)
    if(to STREQUAL "")
      continue()
    endif()

    # detail/ headers are their module's own: no header of another module includes them.
    detail_owner("${target}" owner)
    if(owner AND is_header AND NOT rel MATCHES "^${owner}/")
      message("${rel}:${n}: a header outside ${owner}/ may not include its internal \"${inc}\"")
      math(EXPR failures "${failures} + 1")
    endif()

    if(to STREQUAL unit)
      continue()
    endif()
    list(FIND ALLOWED_${unit} "${to}" i)
    if(i GREATER_EQUAL 0)
      continue()
    endif()
    set(excepted FALSE)
    foreach(e IN LISTS EXCEPTIONS)
      split_row("${e}" efile eunit)
      if(efile STREQUAL rel AND eunit STREQUAL to)
        set(excepted TRUE)
      endif()
    endforeach()
    if(NOT excepted)
      message("${rel}:${n}: ${unit} may not include \"${inc}\" (${to} is not below it)")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files file_count)
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the layers (${checked} includes in ${file_count} files checked)")
endif()
message(STATUS "Layers: ${checked} includes in ${file_count} files point down")
