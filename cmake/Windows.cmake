enable_language(RC)
# Windows build (mingw-w64): Lumidor.exe and the Windows tests that run
# under Wine.
set(LUMIDOR_DIST ${CMAKE_SOURCE_DIR}/dist)
set(WIN_FLAGS -municode -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0A00)
set(WIN_LINK -static -static-libgcc -static-libstdc++)

target_compile_definitions(lumidor_core PRIVATE UNICODE _UNICODE)

# Sounds, cursor and icons are generated at build time by a host program.
find_program(HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(ASSET_DIR ${CMAKE_BINARY_DIR}/assets)
set(GEN_ASSETS ${CMAKE_BINARY_DIR}/gen_assets_host)
set(ASSET_FILES ${ASSET_DIR}/click.wav ${ASSET_DIR}/click2.wav ${ASSET_DIR}/drag.cur
                ${ASSET_DIR}/lumidor.ico ${ASSET_DIR}/companion.ico)
add_custom_command(
    OUTPUT ${GEN_ASSETS}
    COMMAND ${HOST_CXX} -std=c++20 -O1 -o ${GEN_ASSETS} ${CMAKE_SOURCE_DIR}/tools/gen_assets.cpp
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_assets.cpp
    COMMENT "Building the asset generator for the host")
add_custom_command(
    OUTPUT ${ASSET_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ASSET_DIR}
    COMMAND ${GEN_ASSETS} ${ASSET_DIR}
    DEPENDS ${GEN_ASSETS}
    COMMENT "Generating sounds, cursor and icons")
add_custom_target(lumidor_assets DEPENDS ${ASSET_FILES})

# LANGUAGE.DAT, written by a host tool from the text sources.
set(LANGDB_TOOL ${CMAKE_BINARY_DIR}/make_language_db_host)
set(LANGDB_TOOL_SOURCES
    ${CMAKE_SOURCE_DIR}/tools/make_language_db.cpp
    ${CMAKE_SOURCE_DIR}/texts/LanguageDatabase.cpp
    ${CMAKE_SOURCE_DIR}/texts/LanguageTexts.cpp
    ${CMAKE_SOURCE_DIR}/texts/jet/JetWriter.cpp
    ${CMAKE_SOURCE_DIR}/texts/jet/JetReader.cpp
    ${CMAKE_SOURCE_DIR}/texts/jet/JetFormat.cpp)
set(LANGDB_SOURCES ${CMAKE_SOURCE_DIR}/texts/lang/deutsch.txt ${CMAKE_SOURCE_DIR}/texts/lang/english.txt)
add_custom_command(
    OUTPUT ${LANGDB_TOOL}
    COMMAND ${HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR} -o ${LANGDB_TOOL} ${LANGDB_TOOL_SOURCES}
    DEPENDS ${LANGDB_TOOL_SOURCES}
    COMMENT "Building the language database writer for the host")
add_custom_command(
    OUTPUT ${LUMIDOR_DIST}/LANGUAGE.DAT
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMIDOR_DIST}
    COMMAND ${LANGDB_TOOL} --data-version 1.1.0 ${LUMIDOR_DIST}/LANGUAGE.DAT ${LANGDB_SOURCES}
    DEPENDS ${LANGDB_TOOL} ${LANGDB_SOURCES}
    COMMENT "Writing LANGUAGE.DAT")
add_custom_target(language_db ALL DEPENDS ${LUMIDOR_DIST}/LANGUAGE.DAT)

# Our thin class layer over Win32.
add_library(lumidor_framework STATIC
    framework/Framework.cpp
    framework/Dialog.cpp
    framework/Controls.cpp
)
target_include_directories(lumidor_framework PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(lumidor_framework PUBLIC ${WIN_FLAGS} -Wall -Wextra)

# The engine window and the progress bar, also linked into the in-process
# Windows tests.
add_library(lumidor_engine_win STATIC
    engine/ClickControl.cpp
    engine/AutoClickPreView.cpp
    app/AppWindows.cpp
    switches/SwitchInput.cpp
)
target_include_directories(lumidor_engine_win PUBLIC ${CMAKE_SOURCE_DIR}/resources)
target_link_libraries(lumidor_engine_win PUBLIC lumidor_framework lumidor_core winmm)

add_executable(Lumidor WIN32
    app/LumidorApp.cpp
    app/LumidorDlg.cpp
    app/Folders.cpp
    app/SingleInstance.cpp
    app/TrayIcon.cpp
    config/Configuration.cpp
    config/MsgBox.cpp
    config/Splash.cpp
    menu/ButtonView.cpp
    menu/DesignStore.cpp
    menu/StaticButton.cpp
    settings/SettingsFiles.cpp
    texts/TextTable.cpp
    resources/Lumidor.rc
)
add_dependencies(Lumidor lumidor_assets)
set_source_files_properties(resources/Lumidor.rc PROPERTIES OBJECT_DEPENDS "${ASSET_FILES}")
target_include_directories(Lumidor PRIVATE ${CMAKE_SOURCE_DIR}/resources ${ASSET_DIR})
target_compile_options(Lumidor PRIVATE $<$<COMPILE_LANGUAGE:RC>:-I${ASSET_DIR} -I${CMAKE_SOURCE_DIR}/resources>)
target_link_libraries(Lumidor PRIVATE lumidor_engine_win lumidor_framework lumidor_texts lumidor_core
    comctl32 ole32 winmm shell32 advapi32 gdi32 user32)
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
