enable_language(RC)
# Windows build (mingw-w64): Lumidor.exe and the Windows tests that run
# under Wine.
set(LUMIDOR_DIST ${CMAKE_SOURCE_DIR}/dist)
set(WIN_FLAGS -municode -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0A00)
set(WIN_LINK -static -static-libgcc -static-libstdc++)

target_compile_definitions(lumidor_core PRIVATE UNICODE _UNICODE)

# Build-time generators run on the host: this source tree built for the
# host with only its tools (cmake/Host.cmake), as a sub-build that ninja
# checks on every build, so a change of any tool source or header rebuilds
# what depends on it.
include(ExternalProject)
set(HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
set(GEN_ASSETS ${HOST_TOOLS_DIR}/gen_assets)
set(LANGDB_TOOL ${HOST_TOOLS_DIR}/texts/make_language_db)
set(SETUP_ICON_TOOL ${HOST_TOOLS_DIR}/make_setup_icon)
set(STARTUP_DB_TOOL ${HOST_TOOLS_DIR}/make_startup_language_dbs)
ExternalProject_Add(lumidor_host_tools
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${HOST_TOOLS_DIR}
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DLUMIDOR_HOST_TOOLS_ONLY=ON
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${HOST_TOOLS_DIR}
        --target gen_assets make_language_db make_setup_icon make_startup_language_dbs
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${GEN_ASSETS} ${LANGDB_TOOL} ${SETUP_ICON_TOOL} ${STARTUP_DB_TOOL}
    USES_TERMINAL_BUILD TRUE)

# Sounds, cursor and icons of the program.
set(ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
set(ASSET_FILES ${ASSET_DIR}/click.wav ${ASSET_DIR}/click2.wav ${ASSET_DIR}/drag.cur
                ${ASSET_DIR}/lumidor.ico ${ASSET_DIR}/companion.ico)
add_custom_command(
    OUTPUT ${ASSET_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ASSET_DIR}
    COMMAND ${GEN_ASSETS} ${ASSET_DIR}
    DEPENDS ${GEN_ASSETS} lumidor_host_tools
    COMMENT "Generating sounds, cursor and icons")
include(${CMAKE_SOURCE_DIR}/cmake/ConfigArt.cmake)
add_custom_target(lumidor_assets DEPENDS ${ASSET_FILES})

# LANGUAGE.DAT, written from the text sources.
set(LANGDB_SOURCES ${CMAKE_SOURCE_DIR}/texts/lang/deutsch.txt ${CMAKE_SOURCE_DIR}/texts/lang/english.txt)
add_custom_command(
    OUTPUT ${LUMIDOR_DIST}/LANGUAGE.DAT
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIDOR_DIST}
    COMMAND ${LANGDB_TOOL} --data-version 1.1.0 ${LUMIDOR_DIST}/LANGUAGE.DAT ${LANGDB_SOURCES}
    DEPENDS ${LANGDB_TOOL} lumidor_host_tools ${LANGDB_SOURCES}
    COMMENT "Writing LANGUAGE.DAT")
add_custom_target(language_db ALL DEPENDS ${LUMIDOR_DIST}/LANGUAGE.DAT)

# Our thin class layer over Win32.
add_library(lumidor_framework STATIC
    framework/Framework.cpp
    framework/Dialog.cpp
    framework/Controls.cpp
    framework/PropertySheet.cpp
    framework/GdiObjects.cpp
    framework/HeapUse.cpp
)
target_include_directories(lumidor_framework PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(lumidor_framework PUBLIC ${WIN_FLAGS})
target_compile_options(lumidor_framework PRIVATE ${LUMIDOR_WARNINGS})
target_link_libraries(lumidor_framework PUBLIC comctl32 user32 gdi32)

# The engine window and the progress bar, also linked into the in-process
# Windows tests.
add_library(lumidor_engine_win STATIC
    engine/ClickControl.cpp
    engine/AutoClickPreView.cpp
)
target_include_directories(lumidor_engine_win PUBLIC ${CMAKE_SOURCE_DIR}/resources)
target_compile_options(lumidor_engine_win PRIVATE ${LUMIDOR_WARNINGS})
target_link_libraries(lumidor_engine_win PUBLIC lumidor_framework lumidor_core)

# Key capture (the texts come from the program's text table), also linked
# into its own Windows tests.
add_library(lumidor_keys_win STATIC keys/EditKeyAction.cpp)
target_include_directories(lumidor_keys_win PUBLIC ${CMAKE_SOURCE_DIR}/resources)
target_compile_options(lumidor_keys_win PRIVATE ${LUMIDOR_WARNINGS})
target_link_libraries(lumidor_keys_win PUBLIC lumidor_framework lumidor_texts lumidor_core)

add_executable(Lumidor WIN32
    app/LumidorApp.cpp
    app/LumidorDlg.cpp
    app/Folders.cpp
    app/RegistryString.cpp
    app/SingleInstance.cpp
    app/StartTrace.cpp
    app/TrayIcon.cpp
    config/Configuration.cpp
    config/MsgBox.cpp
    config/Splash.cpp
    config/PropSheet.cpp
    config/SetupPage.cpp
    config/Setup.cpp
    config/SetupMenu.cpp
    config/SetupPage1.cpp
    config/SetupPage2.cpp
    config/SetupPage3.cpp
    config/ColorButton.cpp
    config/NewStatic.cpp
    config/SetupDynProp.cpp
    menu/ButtonView.cpp
    menu/DesignStore.cpp
    menu/StaticButton.cpp
    settings/SettingsFiles.cpp
    switches/SwitchInput.cpp
    switches/IoWarrior.cpp
    texts/TextTable.cpp
    resources/Lumidor.rc
)
add_dependencies(Lumidor lumidor_assets)
set_source_files_properties(resources/Lumidor.rc PROPERTIES OBJECT_DEPENDS "${ASSET_FILES}")
target_include_directories(Lumidor PRIVATE ${CMAKE_SOURCE_DIR}/resources ${ASSET_DIR})
target_compile_options(Lumidor PRIVATE $<$<COMPILE_LANGUAGE:RC>:-I${ASSET_DIR} -I${CMAKE_SOURCE_DIR}/resources>
    $<$<COMPILE_LANGUAGE:CXX>:${LUMIDOR_WARNINGS}>)
target_link_libraries(Lumidor PRIVATE lumidor_keys_win lumidor_engine_win lumidor_framework lumidor_texts lumidor_core
    comctl32 ole32 shell32 advapi32 gdi32 user32)
target_link_options(Lumidor PRIVATE ${WIN_LINK} -municode)
add_custom_command(TARGET Lumidor POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIDOR_DIST}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Lumidor> ${LUMIDOR_DIST}/Lumidor.exe)

include(${CMAKE_SOURCE_DIR}/cmake/Designs.cmake)
add_dependencies(Lumidor LumidorRes language_db)

if(EXISTS ${CMAKE_SOURCE_DIR}/tests/win/CMakeLists.txt)
    add_subdirectory(tests/win)
endif()
include(${CMAKE_SOURCE_DIR}/cmake/Launcher.cmake)
