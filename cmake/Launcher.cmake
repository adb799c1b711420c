# Setup.exe, the two installers made with NSIS, and the distribution folder
# dist/package/ with Setup.exe, LSetup.ini and both installers. Included by
# Windows.cmake after Lumidor and LumidorRes are defined.

set(LUMIDOR_VERSION 1.0.0)
set(LUMIDOR_PRODUCT_NAME Lumidor)
set(LUMIDOR_PRODUCT_DIR Lumidor)
set(LUMIDOR_INSTALLER_DE Lumidor-Setup-Deutsch.exe)
set(LUMIDOR_INSTALLER_EN Lumidor-Setup-English.exe)
set(LUMIDOR_PACKAGE ${LUMIDOR_DIST}/package)

# Setup's icon, drawn at build time by a host tool (cmake/Windows.cmake).
set(LAUNCHER_ASSET_DIR ${CMAKE_BINARY_DIR}/launcher-assets)
add_custom_command(
    OUTPUT ${LAUNCHER_ASSET_DIR}/setup.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LAUNCHER_ASSET_DIR}
    COMMAND ${SETUP_ICON_TOOL} ${LAUNCHER_ASSET_DIR}/setup.ico
    DEPENDS ${SETUP_ICON_TOOL} lumidor_host_tools
    COMMENT "Drawing Setup's icon")
add_custom_target(launcher_assets DEPENDS ${LAUNCHER_ASSET_DIR}/setup.ico)

# The portable part: reading LSetup.ini and choosing the installer.
add_library(lumidor_launcher_config STATIC launcher/LauncherConfig.cpp)
target_include_directories(lumidor_launcher_config PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(lumidor_launcher_config PRIVATE ${WIN_FLAGS} ${LUMIDOR_WARNINGS})

add_executable(Setup WIN32
    launcher/LanguageSetupApp.cpp
    launcher/LanguageSetupDlg.cpp
    launcher/LanguageSetup.rc
)
add_dependencies(Setup launcher_assets)
set_source_files_properties(launcher/LanguageSetup.rc PROPERTIES
    OBJECT_DEPENDS "${LAUNCHER_ASSET_DIR}/setup.ico;${CMAKE_SOURCE_DIR}/launcher/Setup.exe.manifest")
target_compile_options(Setup PRIVATE
    $<$<COMPILE_LANGUAGE:RC>:-I${LAUNCHER_ASSET_DIR} -I${CMAKE_SOURCE_DIR}/launcher>
    $<$<COMPILE_LANGUAGE:CXX>:${LUMIDOR_WARNINGS}>)
target_link_libraries(Setup PRIVATE lumidor_launcher_config lumidor_framework
    comctl32 shell32 user32 gdi32)
target_link_options(Setup PRIVATE ${WIN_LINK} -municode)
add_custom_command(TARGET Setup POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIDOR_DIST}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Setup> ${LUMIDOR_DIST}/Setup.exe)

# The installers: one NSIS script, run once per language.
find_program(MAKENSIS makensis REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(INSTALLER_SCRIPT ${CMAKE_SOURCE_DIR}/installer/Lumidor.nsi)
# dist/Lumidor.exe is a copy made after linking; the link output stands for it.
set(INSTALLER_PAYLOAD $<TARGET_FILE:Lumidor> ${LUMIDOR_DIST}/LumidorRes.dll ${LUMIDOR_DIST}/LANGUAGE.DAT)
set(LUMIDOR_INSTALLERS)
foreach(language deutsch english)
    if(language STREQUAL deutsch)
        set(installer ${LUMIDOR_PACKAGE}/${LUMIDOR_INSTALLER_DE})
    else()
        set(installer ${LUMIDOR_PACKAGE}/${LUMIDOR_INSTALLER_EN})
    endif()
    add_custom_command(
        OUTPUT ${installer}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIDOR_PACKAGE}
        COMMAND ${MAKENSIS} -V2 -NOCD
            -DLANGUAGE_NAME=${language}
            -DDIST_DIR=${LUMIDOR_DIST}
            -DOUT_FILE=${installer}
            -DICON_FILE=${ASSET_DIR}/lumidor.ico
            -DVERSION=${LUMIDOR_VERSION}
            ${INSTALLER_SCRIPT}
        DEPENDS ${INSTALLER_SCRIPT} Lumidor LumidorRes language_db ${INSTALLER_PAYLOAD}
            ${ASSET_DIR}/lumidor.ico
        COMMENT "Making the ${language} installer")
    list(APPEND LUMIDOR_INSTALLERS ${installer})
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/installer/LSetup.ini.in ${CMAKE_BINARY_DIR}/LSetup.ini
    @ONLY NEWLINE_STYLE CRLF)
add_custom_command(
    OUTPUT ${LUMIDOR_PACKAGE}/Setup.exe ${LUMIDOR_PACKAGE}/LSetup.ini
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIDOR_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Setup> ${LUMIDOR_PACKAGE}/Setup.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/LSetup.ini ${LUMIDOR_PACKAGE}/LSetup.ini
    DEPENDS Setup ${CMAKE_BINARY_DIR}/LSetup.ini
    COMMENT "Putting Setup.exe and LSetup.ini into dist/package")
add_custom_target(lumidor_package ALL
    DEPENDS ${LUMIDOR_PACKAGE}/Setup.exe ${LUMIDOR_PACKAGE}/LSetup.ini ${LUMIDOR_INSTALLERS})
