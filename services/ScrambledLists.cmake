# quillon_scrambled_lists(<target> HEADER <folder/Name.h> LISTS <list files...>)
# Turns a subsystem's plain list files into the static library <target>, whose header (included
# as HEADER) declares each list in quillon::scrambled in its stored, scrambled form. The owner
# unscrambles a list on first use (services/Unscramble.h).
function(quillon_scrambled_lists target)
    cmake_parse_arguments(ARG "" "HEADER" "LISTS" ${ARGN})
    set(generated ${PROJECT_BINARY_DIR}/generated)
    get_filename_component(header_dir ${ARG_HEADER} DIRECTORY)
    get_filename_component(header_name ${ARG_HEADER} NAME_WE)
    set(header ${generated}/${ARG_HEADER})
    set(source ${generated}/${header_dir}/${header_name}.cpp)
    list(TRANSFORM ARG_LISTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE list_paths)
    add_custom_command(
        OUTPUT ${header} ${source}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/${header_dir}
        COMMAND quillon_scramble_lists ${ARG_HEADER} ${header} ${source} ${list_paths}
        DEPENDS quillon_scramble_lists ${list_paths}
        COMMENT "Scrambling the lists of ${header_dir}"
        VERBATIM)
    add_library(${target} STATIC ${source} ${header})
    target_include_directories(${target} PUBLIC ${generated})
    target_link_libraries(${target} PUBLIC quillon_services)
endfunction()
