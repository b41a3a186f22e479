# The browser build (QZ_WEB): the program and the platform compiled by Emscripten, with
# the front end of src/frontends/web. The glyph ROM's generator reads the fonts through
# FreeType and the CP932 tables come from the host's iconv, so both tools are built by
# the host's compiler and run here first, in a nested build (build-web/native).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "QZ_WEB needs Emscripten's toolchain: use `cmake --preset web`")
endif()

set(QZ_WINDOW OFF)
set(QZ_BUILD_TESTS OFF)
set(QZ_BUILD_BENCH OFF)

# Debian's emcc runs its JavaScript optimiser on node with Debian's node modules, also
# when built without the preset's environment.
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)

include(ExternalProject)
set(QZ_NATIVE_DIR "${CMAKE_BINARY_DIR}/native")
set(QZ_GLYPH_ROM_CPP "${QZ_NATIVE_DIR}/generated/glyph_rom_data.cpp")
set(QZ_CP932_TABLE_CPP "${QZ_NATIVE_DIR}/generated/cp932_table.cpp")
set(QZ_NATIVE_ARGS -DCMAKE_BUILD_TYPE=Release)
if(DEFINED QZ_FONT_DIR)
  list(APPEND QZ_NATIVE_ARGS "-DQZ_FONT_DIR=${QZ_FONT_DIR}")
endif()
ExternalProject_Add(page_tools
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/src/frontends/web/native_tools"
  BINARY_DIR "${QZ_NATIVE_DIR}"
  CMAKE_ARGS ${QZ_NATIVE_ARGS}
  BUILD_ALWAYS TRUE  # the nested build itself knows whether the fonts or the tools changed
  BUILD_BYPRODUCTS "${QZ_GLYPH_ROM_CPP}" "${QZ_CP932_TABLE_CPP}"
  INSTALL_COMMAND "")
add_custom_target(glyph_rom DEPENDS page_tools)

# Code for size: the page is loaded every time, and it composes a frame in well under
# one. (The Asyncify list depends on what this inlines: tools/web_asyncify_list.sh.)
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")

# The program's ends and run-time errors are exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
