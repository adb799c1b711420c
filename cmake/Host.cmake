# Host build: the build-time tools, and (unless only the tools are wanted)
# the unit tests of the portable logic and the benchmarks.
#
# The Windows tree builds this same source tree for the host with
# LUMIDOR_HOST_TOOLS_ONLY=ON to get its generators (cmake/Windows.cmake).
# Build-time generators: sounds, cursor and icons of the program, Setup's
# icon, LANGUAGE.DAT (texts/CMakeLists.txt) and the language databases of
# the start-up tests.
add_executable(gen_assets tools/gen_assets.cpp)
target_compile_options(gen_assets PRIVATE ${LUMIDOR_WARNINGS})
add_executable(make_setup_icon launcher/make_setup_icon.cpp)
target_compile_options(make_setup_icon PRIVATE ${LUMIDOR_WARNINGS})
add_executable(make_startup_language_dbs tests/win/MakeStartupLanguageDbs.cpp)
target_link_libraries(make_startup_language_dbs PRIVATE lumidor_langdb)
target_compile_options(make_startup_language_dbs PRIVATE ${LUMIDOR_WARNINGS})

if(LUMIDOR_HOST_TOOLS_ONLY)
    return()
endif()

find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# The unit tests compile the portable sources again with the sanitizers on;
# lumidor_core itself stays plain for the benchmarks.
get_target_property(LUMIDOR_CORE_SOURCES lumidor_core SOURCES)
add_library(lumidor_core_checked STATIC ${LUMIDOR_CORE_SOURCES})
target_include_directories(lumidor_core_checked PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(lumidor_core_checked PRIVATE ${LUMIDOR_WARNINGS} ${LUMIDOR_CORE_WARNINGS})
if(LUMIDOR_SANITIZE)
    set(LUMIDOR_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(lumidor_core_checked PUBLIC ${LUMIDOR_SAN_FLAGS})
    target_link_options(lumidor_core_checked PUBLIC ${LUMIDOR_SAN_FLAGS})
endif()

enable_testing()
add_subdirectory(tests/host)

# The menu's own picture scaling as a command, for tools/check_designs.py and
# the contact sheet: build/host/design_scale STEP... < pictures.
add_executable(design_scale tools/design_scale.cpp)
target_link_libraries(design_scale PRIVATE lumidor_core)
target_compile_options(design_scale PRIVATE ${LUMIDOR_WARNINGS})

# The unit tests of the design generator and of the design check, with
# that tool.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
    foreach(script test_make_designs test_check_designs)
        add_test(NAME ${script}
            COMMAND ${CMAKE_COMMAND} -E env LUMIDOR_DESIGN_SCALE=$<TARGET_FILE:design_scale>
                    ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/${script}.py)
    endforeach()
endif()
