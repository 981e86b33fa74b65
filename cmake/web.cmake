# The web build (Emscripten), included by the top-level CMakeLists.txt in place of the native
# targets: the third-party libraries come from the prefix scripts/web-deps builds (find_package,
# find_library and pkg-config look there and nowhere on the host), and the web targets that can be
# built today are added: the check of those libraries and the browser harness's demo page.
set(SPLASHKIN_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Prefix of the web build's libraries (scripts/web-deps)")
if(NOT EXISTS "${SPLASHKIN_WEB_DEPS}/lib/pkgconfig/zlib.pc")
  message(FATAL_ERROR "web: the web build's libraries are not in ${SPLASHKIN_WEB_DEPS}; run scripts/web-deps")
endif()
if(NOT "$ENV{NODE_PATH}" MATCHES "/usr/share/nodejs")
  message(FATAL_ERROR "web: Debian's emcc needs NODE_PATH=/usr/share/nodejs (the web preset sets it)")
endif()

# Emscripten's toolchain searches only below its sysroot; the prefix becomes a second root.
list(APPEND CMAKE_FIND_ROOT_PATH "${SPLASHKIN_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${SPLASHKIN_WEB_DEPS}")
# pkg-config sees the prefix's files only: the host's would hand native libraries to the linker.
set(ENV{PKG_CONFIG_LIBDIR} "${SPLASHKIN_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)
set(PKG_CONFIG_ARGN --static)
pkg_check_modules(WEB_PNG REQUIRED IMPORTED_TARGET libpng16)
pkg_check_modules(WEB_JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(WEB_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(JANSSON REQUIRED IMPORTED_TARGET jansson)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(WEB_VORBIS REQUIRED IMPORTED_TARGET vorbisfile)
find_package(ZLIB REQUIRED)

# What every page links with: memory that grows as the pack's pictures are decoded, WebGL 1 (GL
# ES 2), and no HTML minifying (this emcc calls its minifier with a malformed command line).
add_library(splashkin_web_page INTERFACE)
target_link_options(splashkin_web_page INTERFACE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sMINIFY_HTML=0)
target_link_libraries(splashkin_web_page INTERFACE GL)

# The engine throws inside (the file system's and the standard library's errors), and a throw
# nothing catches would end the page: exceptions are on, as natively.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

enable_testing()
add_subdirectory(engine)
add_subdirectory(Classes)
add_subdirectory(tools/assets)
add_subdirectory(app/web)
add_subdirectory(tests/web)
