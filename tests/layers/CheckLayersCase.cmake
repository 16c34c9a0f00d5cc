# One case of the layering check: copies the fixture tree to WORK_DIR, writes (or appends) LINE
# to the fixture's FILE, runs cmake/CheckLayers.cmake on the copy and fails unless the check
# reports EXPECTED, or passes when EXPECTED is empty.
#     cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<folder> [-DFILE=<path> -DLINE=<text>
#           [-DAPPEND=ON]] [-DEXPECTED=<violation>] -P tests/layers/CheckLayersCase.cmake

set(fixture ${SOURCE_DIR}/tests/layers/fixture)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${fixture}/ DESTINATION ${WORK_DIR})
if(FILE)
    if(APPEND)
        file(APPEND ${WORK_DIR}/${FILE} "${LINE}\n")
    else()
        file(WRITE ${WORK_DIR}/${FILE} "${LINE}\n")
    endif()
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -DLAYERS_FILE=${WORK_DIR}/Layers.cmake
            -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

if(NOT EXPECTED)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "The check refused a tree that keeps its layers:\n${output}")
    endif()
    return()
endif()
if(status EQUAL 0)
    message(FATAL_ERROR "The check passed a tree in which ${EXPECTED}:\n${output}")
endif()
string(FIND "${output}" "${EXPECTED}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "The check failed without naming \"${EXPECTED}\":\n${output}")
endif()
