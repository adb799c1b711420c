# LumidorRes.dll: the resource-only library with the button pictures and
# layout previews of every design. Sources: resources/designs/ (SVG templates
# and palettes). tools/make_designs.py renders each design once into 24-bit
# BMP files, writes the resource script, windres compiles it, and the DLL is
# linked without any code or entry point.
#
# Target: LumidorRes (in ALL); output ${LUMIDOR_DIST}/LumidorRes.dll.
# A design is rendered again only when its own folder, the shared templates,
# library.json or the generator change.

enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(RSVG_CONVERT rsvg-convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
# The real ImageMagick, not a wrapper earlier in PATH.
find_program(IM_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
if(NOT DEFINED LUMIDOR_DIST)
    set(LUMIDOR_DIST ${CMAKE_SOURCE_DIR}/dist)
endif()

set(DESIGN_SRC ${CMAKE_SOURCE_DIR}/resources/designs)
set(DESIGN_OUT ${CMAKE_BINARY_DIR}/designs)
set(MAKE_DESIGNS ${CMAKE_SOURCE_DIR}/tools/make_designs.py)
set(MAKE_DESIGNS_CMD ${CMAKE_COMMAND} -E env RSVG_CONVERT=${RSVG_CONVERT} IM_CONVERT=${IM_CONVERT}
    ${Python3_EXECUTABLE} ${MAKE_DESIGNS})

# The design list and the resource names come from library.json.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${DESIGN_SRC}/library.json ${MAKE_DESIGNS})
execute_process(COMMAND ${Python3_EXECUTABLE} ${MAKE_DESIGNS} list designs --src ${DESIGN_SRC}
    OUTPUT_VARIABLE LUMIDOR_DESIGNS OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)

file(GLOB DESIGN_SHARED CONFIGURE_DEPENDS ${DESIGN_SRC}/*.svg)
set(DESIGN_BMPS)
foreach(design IN LISTS LUMIDOR_DESIGNS)
    execute_process(COMMAND ${Python3_EXECUTABLE} ${MAKE_DESIGNS} list --src ${DESIGN_SRC}
            --design ${design}
        OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    list(TRANSFORM names PREPEND ${DESIGN_OUT}/)
    list(TRANSFORM names APPEND .bmp)
    file(GLOB design_sources CONFIGURE_DEPENDS ${DESIGN_SRC}/${design}/*)
    add_custom_command(
        OUTPUT ${names}
        COMMAND ${MAKE_DESIGNS_CMD} render --src ${DESIGN_SRC} --design ${design}
                --out ${DESIGN_OUT}
        DEPENDS ${design_sources} ${DESIGN_SHARED} ${DESIGN_SRC}/library.json ${MAKE_DESIGNS}
        COMMENT "Rendering the ${design} design"
        VERBATIM)
    list(APPEND DESIGN_BMPS ${names})
endforeach()

set(DESIGN_RC ${DESIGN_OUT}/LumidorRes.rc)
set(DESIGN_OBJ ${DESIGN_OUT}/LumidorRes.res.o)
set(DESIGN_DLL ${DESIGN_OUT}/LumidorRes.dll)
add_custom_command(
    OUTPUT ${DESIGN_RC}
    COMMAND ${MAKE_DESIGNS_CMD} rc --src ${DESIGN_SRC} --bmp-dir ${DESIGN_OUT} --out ${DESIGN_RC}
    DEPENDS ${DESIGN_SRC}/library.json ${MAKE_DESIGNS}
    COMMENT "Writing the resource script of LumidorRes.dll"
    VERBATIM)
add_custom_command(
    OUTPUT ${DESIGN_OBJ}
    COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${DESIGN_RC} -o ${DESIGN_OBJ}
    DEPENDS ${DESIGN_RC} ${DESIGN_BMPS}
    COMMENT "Compiling the resources of LumidorRes.dll"
    VERBATIM)
# No code, no C runtime and no entry point: Windows maps the module and finds
# the bitmaps, nothing runs when it is loaded. Sections on whole pages in the
# file: Wine then maps the file itself, and only the pictures read take
# memory; with the default 512-byte file alignment it copies all 5.7 MB of
# bitmaps into private memory at load time.
add_custom_command(
    OUTPUT ${DESIGN_DLL}
    COMMAND ${CMAKE_C_COMPILER} -shared -nostdlib -Wl,-e,0 -Wl,--no-insert-timestamp
            -Wl,--disable-auto-image-base -Wl,--file-alignment,4096 -Wl,--section-alignment,4096 -s
            -o ${DESIGN_DLL} ${DESIGN_OBJ}
    DEPENDS ${DESIGN_OBJ}
    COMMENT "Linking LumidorRes.dll"
    VERBATIM)
add_custom_command(
    OUTPUT ${LUMIDOR_DIST}/LumidorRes.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIDOR_DIST}
    COMMAND ${CMAKE_COMMAND} -E copy ${DESIGN_DLL} ${LUMIDOR_DIST}/LumidorRes.dll
    DEPENDS ${DESIGN_DLL}
    VERBATIM)
add_custom_target(LumidorRes ALL DEPENDS ${LUMIDOR_DIST}/LumidorRes.dll)

# Loads the built library under Wine the way the program does and compares
# every bitmap with its BMP file:
#   wine designs/check_designs_dll.exe dist/LumidorRes.dll designs
add_executable(check_designs_dll tools/check_designs_dll.c)
target_compile_options(check_designs_dll PRIVATE -municode -Wall -Wextra)
target_link_options(check_designs_dll PRIVATE -municode -static-libgcc)
target_link_libraries(check_designs_dll PRIVATE gdi32 user32)
set_target_properties(check_designs_dll PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DESIGN_OUT})

# docs/designs-contact-sheet.png (not part of ALL): every picture in its
# three states as stored and as the menu shows it at zoom step 1, the menu
# at step 1 and the previews. The small pictures are scaled by the
# program's own code, the host tool design_scale (build the host tree
# first: lumidor_build "$PWD" host).
set(LUMIDOR_DESIGN_SCALE ${CMAKE_SOURCE_DIR}/build/host/design_scale CACHE FILEPATH
    "design_scale of the host build tree")
add_custom_target(designs_contact_sheet
    COMMAND ${MAKE_DESIGNS_CMD} sheet --src ${DESIGN_SRC} --bmp-dir ${DESIGN_OUT}
            --scaler ${LUMIDOR_DESIGN_SCALE}
            --out ${CMAKE_SOURCE_DIR}/docs/designs-contact-sheet.png
    DEPENDS ${DESIGN_BMPS} ${MAKE_DESIGNS}
    COMMENT "Drawing docs/designs-contact-sheet.png"
    VERBATIM)
