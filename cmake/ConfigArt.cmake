# Pictures of the configuration windows, rendered from resources/art/*.svg:
# the general page's pointer icon (32 x 32), the info page's logo (75 x 38)
# and the splash picture (376 x 189), both as 24-bit bitmaps. Included by
# cmake/Windows.cmake before the asset target, so that every resource
# script that includes resources/config.rc finds them in ASSET_DIR.
find_program(RSVG_CONVERT rsvg-convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(IM_CONVERT convert PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(CONFIG_ART_SRC ${CMAKE_SOURCE_DIR}/resources/art)
set(CONFIG_ART_FILES ${ASSET_DIR}/pointer.ico ${ASSET_DIR}/info_logo.bmp ${ASSET_DIR}/splash.bmp)
add_custom_command(
    OUTPUT ${CONFIG_ART_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ASSET_DIR}
    COMMAND ${RSVG_CONVERT} -w 32 -h 32 ${CONFIG_ART_SRC}/pointer.svg -o ${ASSET_DIR}/pointer.png
    COMMAND ${IM_CONVERT} ${ASSET_DIR}/pointer.png ${ASSET_DIR}/pointer.ico
    COMMAND ${RSVG_CONVERT} ${CONFIG_ART_SRC}/info_logo.svg -o ${ASSET_DIR}/info_logo.png
    COMMAND ${IM_CONVERT} ${ASSET_DIR}/info_logo.png -background white -flatten -type TrueColor
        BMP3:${ASSET_DIR}/info_logo.bmp
    COMMAND ${RSVG_CONVERT} ${CONFIG_ART_SRC}/splash.svg -o ${ASSET_DIR}/splash.png
    COMMAND ${IM_CONVERT} ${ASSET_DIR}/splash.png -background white -flatten -type TrueColor
        BMP3:${ASSET_DIR}/splash.bmp
    DEPENDS ${CONFIG_ART_SRC}/pointer.svg ${CONFIG_ART_SRC}/info_logo.svg ${CONFIG_ART_SRC}/splash.svg
    COMMENT "Rendering the pictures of the configuration windows")
list(APPEND ASSET_FILES ${CONFIG_ART_FILES})
