# Host build: unit tests of the portable logic, benchmarks and the
# build-time generators.
option(LUMIDOR_SANITIZE "Build the host unit tests with ASan and UBSan" ON)

find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# The unit tests compile the portable sources again with the sanitizers on;
# lumidor_core itself stays plain for the benchmarks.
get_target_property(LUMIDOR_CORE_SOURCES lumidor_core SOURCES)
add_library(lumidor_core_checked STATIC ${LUMIDOR_CORE_SOURCES})
target_include_directories(lumidor_core_checked PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(lumidor_core_checked PRIVATE -Wall -Wextra)
if(LUMIDOR_SANITIZE)
    set(LUMIDOR_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(lumidor_core_checked PUBLIC ${LUMIDOR_SAN_FLAGS})
    target_link_options(lumidor_core_checked PUBLIC ${LUMIDOR_SAN_FLAGS})
endif()

enable_testing()
add_subdirectory(tests/host)

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/gen_assets.cpp)
    add_executable(gen_assets tools/gen_assets.cpp)
endif()

# The menu's own picture scaling as a command, for tools/check_designs.py and
# the contact sheet: build/host/design_scale STEP... < pictures.
add_executable(design_scale tools/design_scale.cpp)
target_link_libraries(design_scale PRIVATE lumidor_core)
target_compile_options(design_scale PRIVATE -Wall -Wextra)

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
