# Shared compile settings and the two helpers every folder's CMakeLists.txt uses.

add_library(quillon_config INTERFACE)
target_compile_features(quillon_config INTERFACE cxx_std_20)
# Designated initialisers leave the other members at their defaults on purpose.
target_compile_options(quillon_config INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers)
set(not_in_precompiled_headers $<NOT:$<BOOL:$<TARGET_PROPERTY:QUILLON_PRECOMPILED_HEADERS>>>)
target_compile_definitions(quillon_config INTERFACE
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    # The sound server's flags define it for every file above the platform; beside _GNU_SOURCE it
    # changes nothing, and defined for all it lets one precompiled header serve every file.
    _REENTRANT
    # The project's own macros stay off the precompiled headers (cmake/PrecompiledHeaders.cmake),
    # which never read them: the compiler cache leaves them out of its hash (the top
    # CMakeLists.txt), so it could serve a header compiled with another checkout's path or another
    # version, and gcc refuses a precompiled header whose macros differ from the file's.
    $<${not_in_precompiled_headers}:QUILLON_SOURCE_RESOURCES="${PROJECT_SOURCE_DIR}/resources">
    $<${not_in_precompiled_headers}:QUILLON_VERSION="${PROJECT_VERSION}">)
target_include_directories(quillon_config INTERFACE ${PROJECT_SOURCE_DIR})
if(CCACHE_PROGRAM)
    target_compile_options(quillon_config INTERFACE -fpch-preprocess)
endif()

# The suites' own files carry line tables only in the optimised tree: a failure's backtrace and
# gdb's lines need no more, and full debug information took a quarter of their compile time.
set(QUILLON_TEST_DEBUG_OPTIONS $<$<CONFIG:RelWithDebInfo>:-g1>)

# quillon_add_library(<folder> SOURCES ... [LINKS ...])
# Builds the static library quillon_<folder>.
function(quillon_add_library folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(quillon_${folder} STATIC ${ARG_SOURCES})
    target_link_libraries(quillon_${folder} PUBLIC quillon_config ${ARG_LINKS})
    quillon_use_precompiled_headers(quillon_${folder})
endfunction()

# quillon_add_test(<name> LABEL <layer> [GUI] [DESKTOP [WITHOUT_SECRET_SERVICE]] [APPS]
#                  [DESKTOP_VARIANTS <words>...]
#                  [TIMEOUT <seconds, 120 unless given>] SOURCES ... [LINKS ...])
# One GoogleTest executable, registered with CTest test by test. The label names the layer
# ("core", "services", ...) so a preset can pick layers, as the asan run does. GUI tests get a
# QApplication on the offscreen platform; the others a QCoreApplication. DESKTOP tests get a
# QApplication on a private headless X11 desktop of their own (tests/support/desktop-session),
# one per test, and the label "desktop" instead of their layer's; WITHOUT_SECRET_SERVICE gives
# them a desktop with no keyring installed. APPS tests drive real applications on such a desktop
# as a user's desktop runs them, each test twice, without and with a compositing manager
# (".plain" and ".composited"), and have the label "apps". DESKTOP_VARIANTS runs a DESKTOP suite's
# tests once more on each desktop variant named (the harness's QUILLON_DESKTOP words, such as
# "scale=1.5" or "scale=2,screen=1280x720"), each test named with the words as its suffix
# (".scale1.5", ".scale2.screen1280x720").
function(quillon_add_test name)
    cmake_parse_arguments(ARG "GUI;DESKTOP;WITHOUT_SECRET_SERVICE;APPS" "LABEL;TIMEOUT"
                          "SOURCES;LINKS;DESKTOP_VARIANTS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(ARG_APPS)
        set(ARG_DESKTOP TRUE)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI OR ARG_DESKTOP)
        set(test_main quillon_test_gui_main)
    else()
        set(test_main quillon_test_main)
    endif()
    target_link_libraries(${name} PRIVATE quillon_config ${ARG_LINKS} GTest::gtest GTest::gmock
                                          ${test_main})
    target_compile_options(${name} PRIVATE ${QUILLON_TEST_DEBUG_OPTIONS})
    quillon_use_precompiled_headers(${name} TEST)
    set(label "${ARG_LABEL}")
    if(ARG_DESKTOP)
        # Discovery and every test run through the harness, so each test has its own desktop.
        # One label only: discovered tests' properties cannot carry a list.
        set(harness "${PROJECT_SOURCE_DIR}/tests/support/desktop-session")
        if(ARG_WITHOUT_SECRET_SERVICE)
            list(APPEND harness --without-secret-service)
        endif()
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${harness}")
        set(label desktop)
    endif()
    if(ARG_APPS)
        # The harness reads QUILLON_DESKTOP itself and hands none of it on.
        foreach(variant plain composited)
            set(desktop as-user,without-portal)
            if(variant STREQUAL composited)
                set(desktop as-user,without-portal,composited)
            endif()
            gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                                 TEST_SUFFIX .${variant}
                                 PROPERTIES LABELS apps TIMEOUT ${ARG_TIMEOUT}
                                            ENVIRONMENT "QUILLON_DESKTOP=${desktop}")
        endforeach()
        return()
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS "${label}" TIMEOUT ${ARG_TIMEOUT}
                                    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    foreach(desktop IN LISTS ARG_DESKTOP_VARIANTS)
        string(REPLACE "=" "" suffix "${desktop}")
        string(REPLACE "," "." suffix "${suffix}")
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                             TEST_SUFFIX .${suffix}
                             PROPERTIES LABELS "${label}" TIMEOUT ${ARG_TIMEOUT}
                                        ENVIRONMENT "QUILLON_DESKTOP=${desktop}")
    endforeach()
endfunction()

# quillon_start_first(<test>...)
# Tests that run far longer than the others of their run, started first even in a fresh tree:
# ctest orders a tree's tests by the times of its earlier runs and, having none, starts them in
# their declared order, where a long one declared late held up the end of the run. Called after
# the quillon_add_test that declares them (its tests exist only once its list is read).
function(quillon_start_first)
    string(MAKE_C_IDENTIFIER "${ARGV0}" first)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/start_first_${first}.cmake")
    file(WRITE "${file}" "set_tests_properties(${ARGN} PROPERTIES COST 1000)\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
