# orx_subfolders(folder...): adds each listed subfolder that has a CMakeLists.txt.
# build/game is the game folder the program runs in, so the game's code
# builds in build/game-code instead.
function(orx_subfolders)
    foreach(folder IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            set(binary ${CMAKE_CURRENT_BINARY_DIR}/${folder})
            if(binary STREQUAL "${PROJECT_BINARY_DIR}/game")
                set(binary ${PROJECT_BINARY_DIR}/game-code)
            endif()
            add_subdirectory(${folder} ${binary})
        endif()
    endforeach()
endfunction()
