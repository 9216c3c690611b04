# The game folder build/game: the program's working folder, made from data/.
# - game.ver and Streams/ are read from the game folder itself: copied there.
# - Other *.cfg files, and the loading screens' *.dat and *.tdf, are
#   configuration text: cfbc compiles them into the
#   data cache Data/Cache under their logical names (path below data/).
# - *.lwod object descriptions: lwomake writes them as LightWave objects
#   (".lwo") at the same path in Data/.
# - *.metd font descriptions: metmake writes them as ".met" fonts with their
#   page images at the same path in Data/ (Fonts/PC/PC_Font01.metd is
#   "Fonts\PC\PC_Font01.met"), from the TrueType fonts of ORX_TRUETYPE_DIR.
# - *.snd sound descriptions: soundmake writes them as wave files (".wav")
#   at the same path, in Streams/ for music and in Data/ for the rest.
# - *.movd movie descriptions: moviemake draws and encodes them as the movie
#   their name gives without ".movd" (Streams/VIDEO/Intro.mpg.movd is
#   "Streams\VIDEO\Intro.mpg").
# - *.texd texture descriptions: texmake draws them as the image their name
#   gives without ".texd" (Textures/Smoke.png.texd is "Textures\Smoke.png").
# - *.txdd texture dictionary descriptions: texmake draws the texture
#   descriptions they list and writes them DXT-compressed into the texture
#   dictionary their name gives with ".txd" (Tracks/Test/Track.txdd is
#   "Tracks\Test\Track.txd").
# - Tracks/NAME/NAME.track track descriptions: trackmake writes the track's
#   object (NAME.lwo; at night NAMELit.lwo is drawn, its road cut finer),
#   scene, minimap (NAMEMap.lwo, NAMEMap.lws), theme images and its
#   picture from above (NAME_TopView.png, shown by the cup and track
#   choices) into Data/Tracks/NAME, with the scene of its night variant
#   (NAMENight.lws), and its track configurations ("Tracks\NAME\NAME.cfg",
#   "Tracks\NAME\NAMENight.cfg") and object description ("Tracks\Objects\NAME.cfg") as text that cfbc
#   compiles. The themes under
#   Tracks/Themes are read by trackmake only; the pictures from above kept
#   beside the descriptions (NAME_TopView.png) are for readers.
# - *.atfd animation set descriptions: atfmake writes them as "atf" files in
#   the data cache under their logical names without ".atfd"
#   (Models/Waver/WaverANIM.atfd is "Models\Waver\WaverANIM").
# - Vehicles/Config/Computer.classes: kartvariant writes from it and each
#   kart configuration Vehicles/Config/CLASS/KART.cfg the computer drivers'
#   variant "Vehicles\Config\CLASS\AI_KART.cfg", which cfbc compiles.
# - Everything else (text tables, ...) is read through the data tree: copied
#   into Data/ at the same path.
set(ORX_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(ORX_GAME_DIR ${PROJECT_BINARY_DIR}/game)
file(GLOB_RECURSE ORX_DATA_FILES CONFIGURE_DEPENDS RELATIVE ${ORX_DATA_DIR} ${ORX_DATA_DIR}/*)

set(ORX_GAME_OUTPUTS)
set(ORX_CONFIG_SOURCES)
set(ORX_TRACK_CONFIGS ${PROJECT_BINARY_DIR}/track-configs)
file(GLOB_RECURSE ORX_THEME_FILES CONFIGURE_DEPENDS ${ORX_DATA_DIR}/Tracks/Themes/*)
foreach(file IN LISTS ORX_DATA_FILES)
    if(file STREQUAL "README.md" OR file MATCHES "^Tracks/Themes/" OR file MATCHES "_TopView\\.png$"
       OR file STREQUAL "Vehicles/Config/Computer.classes")
        continue()
    elseif(file MATCHES "^Tracks/([^/]+)/([^/]+)\\.track$")
        set(name ${CMAKE_MATCH_2})
        set(folder ${ORX_GAME_DIR}/Data/Tracks/${name})
        set(stamp ${PROJECT_BINARY_DIR}/gamefolder-track-${name}.stamp)
        # A track with off-road verges or ground out of bounds has an object
        # description for each of them.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORX_DATA_DIR}/${file})
        file(STRINGS ${ORX_DATA_DIR}/${file} offroad REGEX "^offroad")
        file(STRINGS ${ORX_DATA_DIR}/${file} outofbounds REGEX "^outofbounds")
        set(descriptions Tracks/Objects/${name}.cfg Tracks/Objects/${name}Lit.cfg)
        if(offroad)
            list(APPEND descriptions Tracks/Objects/${name}Offroad.cfg)
        endif()
        if(outofbounds)
            list(APPEND descriptions Tracks/Objects/${name}Outside.cfg)
        endif()
        add_custom_command(
            OUTPUT ${folder}/${name}.lwo ${folder}/${name}Lit.lwo ${folder}/${name}.lws ${folder}/${name}Night.lws ${folder}/${name}Map.lwo
                   ${folder}/${name}Map.lws ${folder}/${name}_TopView.png ${folder}/${name}Night_TopView.png ${stamp}
            COMMAND trackmake ${ORX_DATA_DIR}/${file} ${ORX_DATA_DIR}/Tracks/Themes ${ORX_GAME_DIR}/Data
                    ${ORX_TRACK_CONFIGS} ${folder}/${name}_TopView.png
            # The night variant's loading picture is the same track from above.
            COMMAND ${CMAKE_COMMAND} -E copy ${folder}/${name}_TopView.png ${folder}/${name}Night_TopView.png
            COMMAND cfbc ${ORX_GAME_DIR} ${ORX_TRACK_CONFIGS} Tracks/${name}/${name}.cfg Tracks/${name}/${name}Night.cfg
                    ${descriptions}
            COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
            DEPENDS trackmake cfbc ${ORX_DATA_DIR}/${file} ${ORX_THEME_FILES})
        list(APPEND ORX_GAME_OUTPUTS ${folder}/${name}.lwo ${folder}/${name}.lws ${stamp})
        continue()
    elseif(file MATCHES "\\.snd$")
        string(REGEX REPLACE "\\.snd$" ".wav" wave ${file})
        if(file MATCHES "^Streams/")
            set(target ${ORX_GAME_DIR}/${wave})
        else()
            set(target ${ORX_GAME_DIR}/Data/${wave})
        endif()
        add_custom_command(
            OUTPUT ${target}
            COMMAND soundmake ${ORX_DATA_DIR}/${file} ${target}
            DEPENDS soundmake ${ORX_DATA_DIR}/${file})
        list(APPEND ORX_GAME_OUTPUTS ${target})
        continue()
    elseif(file MATCHES "\\.movd$")
        string(REGEX REPLACE "\\.movd$" "" movie ${file})
        set(target ${ORX_GAME_DIR}/${movie})
        add_custom_command(
            OUTPUT ${target}
            COMMAND moviemake ${ORX_DATA_DIR}/${file} ${target}
            DEPENDS moviemake ${ORX_DATA_DIR}/${file})
        list(APPEND ORX_GAME_OUTPUTS ${target})
        continue()
    elseif(file STREQUAL "game.ver" OR file MATCHES "^Streams/")
        set(target ${ORX_GAME_DIR}/${file})
    elseif(file MATCHES "\\.([cC][fF][gG]|dat|tdf)$")
        list(APPEND ORX_CONFIG_SOURCES ${file})
        continue()
    elseif(file MATCHES "\\.lwod$")
        string(REGEX REPLACE "\\.lwod$" ".lwo" object ${file})
        set(target ${ORX_GAME_DIR}/Data/${object})
        add_custom_command(
            OUTPUT ${target}
            COMMAND lwomake ${ORX_DATA_DIR}/${file} ${target}
            DEPENDS lwomake ${ORX_DATA_DIR}/${file}
            VERBATIM)  # names such as "&M_Crate" reach the tool whole
        list(APPEND ORX_GAME_OUTPUTS ${target})
        continue()
    elseif(file MATCHES "\\.metd$")
        string(REGEX REPLACE "\\.metd$" ".met" font ${file})
        set(target ${ORX_GAME_DIR}/Data/${font})
        add_custom_command(
            OUTPUT ${target}
            COMMAND metmake ${ORX_DATA_DIR}/${file} ${target} ${ORX_TRUETYPE_DIR}
            DEPENDS metmake ${ORX_DATA_DIR}/${file})
        list(APPEND ORX_GAME_OUTPUTS ${target})
        continue()
    elseif(file MATCHES "\\.atfd$")
        string(REGEX REPLACE "\\.atfd$" "" set ${file})
        string(REPLACE "/" "\\" logical ${set})
        set(target ${PROJECT_BINARY_DIR}/atfmake/${set}.stamp)
        add_custom_command(
            OUTPUT ${target}
            COMMAND atfmake ${ORX_DATA_DIR}/${file} ${ORX_GAME_DIR} "${logical}"
            COMMAND ${CMAKE_COMMAND} -E touch ${target}
            DEPENDS atfmake ${ORX_DATA_DIR}/${file}
            VERBATIM)  # the shell keeps the logical name's backslashes
        list(APPEND ORX_GAME_OUTPUTS ${target})
        continue()
    elseif(file MATCHES "\\.txdd$")
        string(REGEX REPLACE "\\.txdd$" ".txd" dictionary ${file})
        set(target ${ORX_GAME_DIR}/Data/${dictionary})
        get_filename_component(folder ${ORX_DATA_DIR}/${file} DIRECTORY)
        file(GLOB sources ${folder}/*.texd)
        add_custom_command(
            OUTPUT ${target}
            COMMAND texmake ${ORX_DATA_DIR}/${file} ${target} ${ORX_TRUETYPE_DIR}
            DEPENDS texmake ${ORX_DATA_DIR}/${file} ${sources})
        list(APPEND ORX_GAME_OUTPUTS ${target})
        continue()
    elseif(file MATCHES "\\.texd$")
        string(REGEX REPLACE "\\.texd$" "" image ${file})
        set(target ${ORX_GAME_DIR}/Data/${image})
        add_custom_command(
            OUTPUT ${target}
            COMMAND texmake ${ORX_DATA_DIR}/${file} ${target} ${ORX_TRUETYPE_DIR}
            DEPENDS texmake ${ORX_DATA_DIR}/${file})
        list(APPEND ORX_GAME_OUTPUTS ${target})
        continue()
    else()
        set(target ${ORX_GAME_DIR}/Data/${file})
    endif()
    add_custom_command(
        OUTPUT ${target}
        COMMAND ${CMAKE_COMMAND} -E copy ${ORX_DATA_DIR}/${file} ${target}
        DEPENDS ${ORX_DATA_DIR}/${file})
    list(APPEND ORX_GAME_OUTPUTS ${target})
endforeach()

set(ORX_CONFIG_STAMP ${PROJECT_BINARY_DIR}/gamefolder-configs.stamp)
list(TRANSFORM ORX_CONFIG_SOURCES PREPEND ${ORX_DATA_DIR}/ OUTPUT_VARIABLE ORX_CONFIG_PATHS)
add_custom_command(
    OUTPUT ${ORX_CONFIG_STAMP}
    COMMAND cfbc ${ORX_GAME_DIR} ${ORX_DATA_DIR} ${ORX_CONFIG_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${ORX_CONFIG_STAMP}
    DEPENDS cfbc ${ORX_CONFIG_PATHS}
    COMMENT "Compiling the configurations of the game folder")

# The computer drivers' variants of the karts' configurations.
set(ORX_COMPUTER_CONFIGS ${PROJECT_BINARY_DIR}/computer-configs)
set(ORX_COMPUTER_CLASSES ${ORX_DATA_DIR}/Vehicles/Config/Computer.classes)
set(karts)
set(kart_paths)
set(variants)
foreach(file IN LISTS ORX_CONFIG_SOURCES)
    if(file MATCHES "^Vehicles/Config/([^/]+)/([^/]+\\.cfg)$")
        list(APPEND karts ${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
        list(APPEND kart_paths ${ORX_DATA_DIR}/${file})
        list(APPEND variants Vehicles/Config/${CMAKE_MATCH_1}/AI_${CMAKE_MATCH_2})
    endif()
endforeach()
set(ORX_COMPUTER_STAMP ${PROJECT_BINARY_DIR}/gamefolder-computer.stamp)
add_custom_command(
    OUTPUT ${ORX_COMPUTER_STAMP}
    COMMAND kartvariant ${ORX_COMPUTER_CLASSES} ${ORX_COMPUTER_CONFIGS}/Vehicles/Config ${ORX_DATA_DIR}/Vehicles/Config
            ${karts}
    COMMAND cfbc ${ORX_GAME_DIR} ${ORX_COMPUTER_CONFIGS} ${variants}
    COMMAND ${CMAKE_COMMAND} -E touch ${ORX_COMPUTER_STAMP}
    DEPENDS kartvariant cfbc ${ORX_COMPUTER_CLASSES} ${kart_paths}
    COMMENT "Making the computer drivers' karts")

add_custom_target(gamefolder ALL DEPENDS ${ORX_GAME_OUTPUTS} ${ORX_CONFIG_STAMP} ${ORX_COMPUTER_STAMP})

# The engine's tests open the built game folder.
foreach(test IN ITEMS test_engine_core test_engine_draw test_engine_platform test_tool_lwomake test_tool_metmake
                     test_tool_trackmake)
    if(TARGET ${test})
        add_dependencies(${test} gamefolder)
    endif()
endforeach()
