# Precompiled headers: the standard and Qt headers that most files include are parsed once per
# build tree instead of once per file. Two headers are compiled, one for the libraries and
# programs and one with GoogleTest and GoogleMock added for the test suites; every target reuses
# one of them (REUSE_FROM), so each is compiled once rather than once a target.
# gcc uses a precompiled header only where every macro defined when it was compiled is defined
# alike, so it is compiled with the macros every target has (quillon_config's and Qt Core's) and
# with the Gui and Widgets headers' folders but not their modules' macros. A target may define
# more, as long as the headers here never look at them: the Qt modules' QT_<MODULE>_LIB are read
# by QtTest alone, which is therefore not here. Should a target's macros ever not fit, -Werror
# turns gcc's -Winvalid-pch into a failed build rather than a silently slower one.
# <QGuiApplication> and <QApplication> are left out: each makes qApp its own class, which in a file
# that never included it would cast a QCoreApplication to a QApplication (and, under UBSan, refer
# to the Widgets module's type information from libraries that do not link it).
#     quillon_use_precompiled_headers(<target> [TEST])

set(QUILLON_PRECOMPILED_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <coroutine> <cstdint> <cstdio> <deque>
    <functional> <limits> <map> <memory> <mutex> <optional> <set> <string> <thread> <utility>
    <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QHash> <QObject> <QPointF> <QPointer> <QProcess> <QRectF> <QRegularExpression> <QSet>
    <QString> <QStringList> <QTemporaryDir> <QTimer> <QUrl> <QVariant>
    <QHBoxLayout> <QImage> <QLabel> <QPainter> <QPainterPath> <QVBoxLayout> <QWidget>)

foreach(kind IN ITEMS quillon_pch quillon_test_pch)
    add_library(${kind} OBJECT ${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cpp)
    set_target_properties(${kind} PROPERTIES QUILLON_PRECOMPILED_HEADERS ON)
    target_link_libraries(${kind} PRIVATE quillon_config Qt6::Core)
    target_include_directories(${kind} SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
target_precompile_headers(quillon_pch PRIVATE ${QUILLON_PRECOMPILED_HEADERS})
target_link_libraries(quillon_test_pch PRIVATE GTest::gtest GTest::gmock)
target_compile_options(quillon_test_pch PRIVATE ${QUILLON_TEST_DEBUG_OPTIONS})
target_precompile_headers(quillon_test_pch PRIVATE ${QUILLON_PRECOMPILED_HEADERS}
                          <gtest/gtest.h> <gmock/gmock.h>)

function(quillon_use_precompiled_headers target)
    cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
    if(ARG_TEST)
        target_precompile_headers(${target} REUSE_FROM quillon_test_pch)
    else()
        target_precompile_headers(${target} REUSE_FROM quillon_pch)
    endif()
endfunction()
