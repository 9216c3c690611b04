# The game folder build/game: the program's working folder, made from data/.
# Plain files are copied as they are; later steps compile the sources that
# the program reads in compiled form.
file(GLOB_RECURSE ORX_DATA_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
set(ORX_GAME_DIR ${PROJECT_BINARY_DIR}/game)
set(ORX_GAME_STAMP ${PROJECT_BINARY_DIR}/gamefolder.stamp)
add_custom_command(
    OUTPUT ${ORX_GAME_STAMP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORX_GAME_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data ${ORX_GAME_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${ORX_GAME_STAMP}
    DEPENDS ${ORX_DATA_FILES}
    COMMENT "Building the game folder")
add_custom_target(gamefolder ALL DEPENDS ${ORX_GAME_STAMP})
