# Each layer's library sees only the headers of its own folder and of the layers it links, so an include of
# a layer it may not use is refused by the compiler. A library's include root (in the build tree) holds a
# link to its own folder alone; the roots of the layers it uses come with linking them.
#
#   vesk_layer(TARGET FOLDER [USES layer-target...])
#
# FOLDER is the layer's folder below src/; USES are linked publicly. The roots are filled in by
# vesk_fill_layer_roots() once every layer is known, since a folder may hold the folders of other layers.

set(VESK_LAYER_ROOTS ${PROJECT_BINARY_DIR}/layer-roots)

function(vesk_layer target)
    cmake_parse_arguments(ARG "" "FOLDER" "USES" ${ARGN})
    set(root ${VESK_LAYER_ROOTS}/${target})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${ARG_USES})
    vesk_layer_folders_used(allowed ${ARG_USES})
    list(PREPEND allowed ${ARG_FOLDER})
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY VESK_LAYER_ALLOWED_${target} ${allowed})
    set_property(GLOBAL APPEND PROPERTY VESK_LAYER_TARGETS ${target})
    set_property(GLOBAL PROPERTY VESK_LAYER_FOLDER_${target} ${ARG_FOLDER})
endfunction()

# The folders of the layers that the given libraries are or link, such as the core's libraries behind `core`.
function(vesk_layer_folders_used out)
    set(folders)
    foreach(used IN LISTS ARGN)
        set(used_folders)
        get_property(is_layer GLOBAL PROPERTY VESK_LAYER_ALLOWED_${used} SET)
        if(is_layer)
            get_property(used_folders GLOBAL PROPERTY VESK_LAYER_ALLOWED_${used})
        elseif(TARGET ${used})
            get_target_property(imported ${used} IMPORTED)
            if(NOT imported)
                get_target_property(links ${used} INTERFACE_LINK_LIBRARIES)
                if(links)
                    vesk_layer_folders_used(used_folders ${links})
                endif()
            endif()
        endif()
        list(APPEND folders ${used_folders})
    endforeach()
    set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Links each entry of a layer's folder into its root, except the folders of other layers.
function(vesk_fill_layer_roots)
    get_property(targets GLOBAL PROPERTY VESK_LAYER_TARGETS)
    set(layer_folders)
    foreach(target IN LISTS targets)
        get_property(folder GLOBAL PROPERTY VESK_LAYER_FOLDER_${target})
        list(APPEND layer_folders ${PROJECT_SOURCE_DIR}/src/${folder})
    endforeach()
    file(REMOVE_RECURSE ${VESK_LAYER_ROOTS})
    foreach(target IN LISTS targets)
        get_property(folder GLOBAL PROPERTY VESK_LAYER_FOLDER_${target})
        file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*)
        list(REMOVE_ITEM entries ${layer_folders})
        file(MAKE_DIRECTORY ${VESK_LAYER_ROOTS}/${target}/${folder})
        foreach(entry IN LISTS entries)
            cmake_path(GET entry FILENAME name)
            file(CREATE_LINK ${entry} ${VESK_LAYER_ROOTS}/${target}/${folder}/${name} SYMBOLIC)
        endforeach()
    endforeach()
endfunction()

# The layer table for the layer check, one "folder=allowed,folders" argument per layer.
function(vesk_layer_table out)
    get_property(targets GLOBAL PROPERTY VESK_LAYER_TARGETS)
    set(table)
    foreach(target IN LISTS targets)
        get_property(folder GLOBAL PROPERTY VESK_LAYER_FOLDER_${target})
        get_property(allowed GLOBAL PROPERTY VESK_LAYER_ALLOWED_${target})
        list(JOIN allowed "," allowed)
        list(APPEND table "${folder}=${allowed}")
    endforeach()
    set(${out} ${table} PARENT_SCOPE)
endfunction()
