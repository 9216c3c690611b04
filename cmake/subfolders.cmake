# orx_subfolders(folder...): adds each listed subfolder that has a CMakeLists.txt.
function(orx_subfolders)
    foreach(folder IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()
