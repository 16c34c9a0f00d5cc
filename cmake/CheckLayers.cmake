# Fails when a source file includes a header of a higher layer than its own (cmake/Layers.cmake).
#     cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayers.cmake
# A folder of the list that does not exist yet is simply absent.

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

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

set(violations "")
set(checked 0)
foreach(folder IN LISTS folders)
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
         "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" included "${line}")
            if(included STREQUAL line OR NOT DEFINED rank_of_${included})
                continue() # a header beside the file, or outside the layered folders
            endif()
            if(rank_of_${included} GREATER rank_of_${folder})
                string(STRIP "${line}" line)
                list(APPEND violations "${source}: ${line} (${folder}/ is below ${included}/)")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " report)
    message(FATAL_ERROR "Includes that point up a layer:\n  ${report}")
endif()
message(STATUS "${checked} files include only their own layer and the layers below it")
