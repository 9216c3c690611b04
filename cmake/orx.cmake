# orx_library(NAME [RECURSE] [FOLDERS folder...] [DEPS target...] [PUBLIC_DEPS target...] [TEST_DEPS target...])
#   A static library from the *.cpp files of the current folder (and its
#   subfolders with RECURSE). The project root is the include root, so headers
#   are included by their path ("engine/core/hash.h").
#   When tests/<same folder> holds *.cpp files, they become the test program
#   test_NAME, registered with CTest under the label of the folder.
#   With FOLDERS, the library is made of those subfolders, each with all its
#   own subfolders, and each subfolder's CMakeLists.txt names its test
#   program with orx_tests.
function(orx_library name)
    cmake_parse_arguments(ARG "RECURSE" "" "FOLDERS;DEPS;PUBLIC_DEPS;TEST_DEPS" ${ARGN})
    set(sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
                                                  ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.c)
        list(APPEND sources ${found})
    endforeach()
    if(NOT ARG_FOLDERS AND ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    elseif(NOT ARG_FOLDERS)
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
    if(ORX_TESTS AND NOT ARG_FOLDERS)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        orx_test_program(${name} ${name} ${rel} "${ARG_RECURSE}" "${ARG_TEST_DEPS}")
    endif()
endfunction()

# orx_tests(NAME LIBRARY [RECURSE] [TEST_DEPS target...])
#   The test program test_NAME of the current folder, a part of LIBRARY
#   (see FOLDERS above).
function(orx_tests name library)
    cmake_parse_arguments(ARG "RECURSE" "" "TEST_DEPS" ${ARGN})
    if(ORX_TESTS)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        orx_test_program(${name} ${library} ${rel} "${ARG_RECURSE}" "${ARG_TEST_DEPS}")
    endif()
endfunction()

# One test program per library, from tests/<folder>/*.cpp (recursively when
# the library is). Tests run from the folder tests/, so fixtures are found as
# "fixtures/...". ORX_SOURCE_DIR points at the project root.
function(orx_test_program name library rel recurse extra_deps)
    set(dir ${PROJECT_SOURCE_DIR}/tests/${rel})
    if(recurse)
        file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*.cpp)
    else()
        file(GLOB tests CONFIGURE_DEPENDS ${dir}/*.cpp)
    endif()
    if(NOT tests)
        return()
    endif()
    add_executable(test_${name} ${tests})
    target_link_libraries(test_${name} PRIVATE ${library} ${extra_deps} orx_test_deadline GTest::gtest GTest::gtest_main)
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(test_${name} PRIVATE ORX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                   ORX_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${name} COMMAND test_${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests)
    set_tests_properties(${name} PROPERTIES LABELS ${rel} TIMEOUT ${ORX_TEST_GUARD}
                                            ENVIRONMENT ORX_TEST_DEADLINE=${ORX_TEST_DEADLINE})
endfunction()

# orx_benchmark(NAME sources... DEPS targets...)
function(orx_benchmark name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(bench_${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    # Shared test support ("support/...") serves the benchmarks too.
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
endfunction()
