# Helpers shared by every folder's CMakeLists.txt.

# ambrel_add_library(NAME SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# One static library per source folder, with our warnings and precompiled Qt headers.
function(ambrel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ambrel_warnings ${ARG_PRIVATE_LINKS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_precompile_headers(${name} PRIVATE <QtCore/QString> <QtCore/QObject> <QtCore/QDateTime>
                                              <functional> <memory> <optional> <string> <vector>)
endfunction()

# ambrel_add_test(NAME SOURCES ... LINKS ...)
# One GoogleTest executable per library; every case is registered with CTest.
function(ambrel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ambrel_warnings ambrel_test_support ${ARG_LINKS} GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_precompile_headers(${name} REUSE_FROM ambrel_test_support)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name})
endfunction()
