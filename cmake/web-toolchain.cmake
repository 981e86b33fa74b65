# The web build's toolchain: Emscripten's own (Debian's emscripten package, or the one $EMSCRIPTEN
# or em-config names), with node as the runner of test programs. The libraries of the prefix that
# scripts/web-deps builds are found through cmake/web.cmake.
if(DEFINED ENV{EMSCRIPTEN} AND EXISTS "$ENV{EMSCRIPTEN}/cmake/Modules/Platform/Emscripten.cmake")
  set(_splashkin_emscripten "$ENV{EMSCRIPTEN}")
else()
  find_program(_splashkin_em_config em-config)
  if(_splashkin_em_config)
    execute_process(COMMAND ${_splashkin_em_config} EMSCRIPTEN_ROOT
      OUTPUT_VARIABLE _splashkin_emscripten OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT _splashkin_emscripten)
    set(_splashkin_emscripten /usr/share/emscripten)
  endif()
endif()
set(_splashkin_emscripten_toolchain "${_splashkin_emscripten}/cmake/Modules/Platform/Emscripten.cmake")
if(NOT EXISTS "${_splashkin_emscripten_toolchain}")
  message(FATAL_ERROR "web: no Emscripten toolchain at ${_splashkin_emscripten_toolchain}; "
                      "scripts/setup installs Debian's emscripten, or set EMSCRIPTEN to its folder")
endif()

# The toolchain's default runner passes node a flag that node 18 and later refuse, and node's own
# fetch makes this Emscripten's loader fetch the wasm file by path, which fails: every check that
# runs a test program (type sizes among them) would read a wrong answer.
find_program(SPLASHKIN_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${SPLASHKIN_NODE};--no-experimental-fetch" CACHE STRING
    "Runs the web build's test programs" FORCE)
include("${_splashkin_emscripten_toolchain}")
