# Fails when a source file includes a header of a higher layer than its own, when a folder's
# library links a library of a higher layer (the ranks are cmake/Layers.cmake), or when a folder
# makes more than one library.
#     cmake -DSOURCE_DIR=<repository> [-DLAYERS_FILE=<ranks>] -P cmake/CheckLayers.cmake
# A folder of the list that does not exist yet is simply absent. A file belongs to the longest
# listed folder that holds it, so vocabulary/import/ is a folder of its own beside vocabulary/.

if(NOT LAYERS_FILE)
    set(LAYERS_FILE ${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
endif()
include(${LAYERS_FILE})

set(rank 0)
set(folders "")
foreach(layer IN LISTS QUILLON_LAYERS)
    string(REPLACE " " ";" layer_folders "${layer}")
    foreach(folder IN LISTS layer_folders)
        set(rank_of_${folder} ${rank})
        list(APPEND folders ${folder})
    endforeach()
    math(EXPR rank "${rank} + 1")
endforeach()

# The listed folder that holds `path` (relative to SOURCE_DIR) in `out`, or "" for none.
function(folder_of path out)
    set(best "")
    foreach(folder IN LISTS folders)
        string(LENGTH "${folder}" length)
        string(LENGTH "${best}" best_length)
        if(length GREATER best_length AND path MATCHES "^${folder}/")
            set(best ${folder})
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The file an include names, relative to SOURCE_DIR, as the compiler finds it: a quoted name is
# looked up beside the including file first, then, like every angle-bracket name, from the
# repository root (the one include directory of the project).
function(included_path source line out)
    string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]" _ "${line}")
    set(delimiter "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    get_filename_component(source_dir "${SOURCE_DIR}/${source}" DIRECTORY)
    set(candidate "${SOURCE_DIR}/${name}")
    if(delimiter STREQUAL "\"" AND (name MATCHES "^\\.\\.?/" OR EXISTS "${source_dir}/${name}"))
        set(candidate "${source_dir}/${name}")
    endif()
    cmake_path(NORMAL_PATH candidate)
    cmake_path(RELATIVE_PATH candidate BASE_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE relative)
    set(${out} "${relative}" PARENT_SCOPE)
endfunction()

set(violations "")
set(checked_files 0)
set(cmake_files "")
foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
         "${SOURCE_DIR}/${folder}/*.cpp")
    file(GLOB_RECURSE folder_cmake_files RELATIVE "${SOURCE_DIR}"
         "${SOURCE_DIR}/${folder}/CMakeLists.txt" "${SOURCE_DIR}/${folder}/*.cmake")
    list(APPEND cmake_files ${folder_cmake_files})
    foreach(source IN LISTS sources)
        folder_of("${source}" owner)
        if(NOT owner STREQUAL folder)
            continue() # checked as a file of its own, deeper folder
        endif()
        math(EXPR checked_files "${checked_files} + 1")
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            included_path("${source}" "${line}" included)
            folder_of("${included}" included_folder)
            if(included_folder STREQUAL "")
                continue() # a system or library header, or one outside the layered folders
            endif()
            if(rank_of_${included_folder} GREATER rank_of_${owner})
                string(STRIP "${line}" line)
                list(APPEND violations
                     "${source}: ${line} (${owner}/ is below ${included_folder}/)")
            endif()
        endforeach()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES cmake_files)

# The CMake files of the layered folders, without comments, as one text each.
function(read_cmake file out)
    file(STRINGS "${SOURCE_DIR}/${file}" lines)
    set(text "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "#.*$" "" line "${line}")
        string(APPEND text " ${line}")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Each target a folder's CMake files make, owned by that folder: quillon_add_library(<name>)
# makes quillon_<name>; add_library and quillon_scrambled_lists make the target they name.
set(targets "")
foreach(file IN LISTS cmake_files)
    get_filename_component(directory "${file}" DIRECTORY)
    folder_of("${directory}/" owner)
    read_cmake("${file}" text)
    string(REGEX MATCHALL "quillon_add_library\\([ \t]*[A-Za-z0-9_]+" made "${text}")
    foreach(call IN LISTS made)
        string(REGEX REPLACE ".*\\([ \t]*" "quillon_" target "${call}")
        list(APPEND targets ${target})
        set(folder_of_${target} ${owner})
        list(APPEND libraries_of_${owner} ${target})
    endforeach()
    string(REGEX MATCHALL "(add_library|quillon_scrambled_lists)\\([ \t]*[A-Za-z0-9_]+" made
           "${text}")
    foreach(call IN LISTS made)
        string(REGEX REPLACE ".*\\([ \t]*" "" target "${call}")
        list(APPEND targets ${target})
        set(folder_of_${target} ${owner})
    endforeach()
endforeach()

# One library a folder (its scrambled lists aside): a second one would let the folder's files
# use each other across a link line that only points one way.
foreach(folder IN LISTS folders)
    list(LENGTH libraries_of_${folder} count)
    if(count GREATER 1)
        list(JOIN libraries_of_${folder} ", " libraries)
        list(APPEND violations "${folder}/ makes ${count} libraries: ${libraries}")
    endif()
endforeach()

# Every link line of those files: the LINKS of quillon_add_library and target_link_libraries.
set(checked_links 0)
foreach(file IN LISTS cmake_files)
    get_filename_component(directory "${file}" DIRECTORY)
    folder_of("${directory}/" owner)
    read_cmake("${file}" text)
    string(REGEX MATCHALL "(quillon_add_library|target_link_libraries)\\([^)]*\\)" calls
           "${text}")
    foreach(call IN LISTS calls)
        string(REGEX REPLACE "^[a-z_]+\\(([^)]*)\\)$" "\\1" arguments "${call}")
        string(STRIP "${arguments}" arguments)
        string(REGEX REPLACE "[ \t]+" ";" arguments "${arguments}")
        list(POP_FRONT arguments target)
        if(call MATCHES "^quillon_add_library")
            set(target quillon_${target})
            list(FIND arguments LINKS links_at)
            if(links_at EQUAL -1)
                continue()
            endif()
            math(EXPR links_at "${links_at} + 1")
            list(SUBLIST arguments ${links_at} -1 arguments)
        endif()
        set(linker ${owner})
        if(DEFINED folder_of_${target})
            set(linker ${folder_of_${target}})
        endif()
        foreach(linked IN LISTS arguments)
            if(NOT DEFINED folder_of_${linked})
                continue() # a keyword, a system library, or a target outside the layered folders
            endif()
            math(EXPR checked_links "${checked_links} + 1")
            set(linked_folder ${folder_of_${linked}})
            if(rank_of_${linked_folder} GREATER rank_of_${linker})
                list(APPEND violations
                     "${file}: ${target} links ${linked} (${linker}/ is below ${linked_folder}/)")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " report)
    message(FATAL_ERROR "Includes, links and libraries that break the layers:\n  ${report}")
endif()
message(STATUS "${checked_files} files include, and ${checked_links} links reach, only their own "
               "layer and the layers below it")
