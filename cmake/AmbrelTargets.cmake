# Helpers shared by every folder's CMakeLists.txt.

# The precompiled Qt and standard headers, built once and reused by every library: a precompiled header weighs
# about 150 MB with debug information, so one per library was a third of the build folder. Every library compiles
# with the same flags and the same Qt macros as far as these headers look (-Winvalid-pch says when one does not).
file(WRITE "${PROJECT_BINARY_DIR}/ambrel_pch.cpp" "// Compiles the shared precompiled header only.\n")
add_library(ambrel_pch OBJECT "${PROJECT_BINARY_DIR}/ambrel_pch.cpp")
target_link_libraries(ambrel_pch PRIVATE ambrel_warnings Qt6::Core)
target_precompile_headers(ambrel_pch PRIVATE <QtCore/QString> <QtCore/QObject> <QtCore/QDateTime>
                                             <functional> <memory> <optional> <string> <vector>)

# ambrel_add_library(NAME SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# One static library per source folder, with our warnings and the shared precompiled headers.
function(ambrel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ambrel_warnings ${ARG_PRIVATE_LINKS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_precompile_headers(${name} REUSE_FROM ambrel_pch)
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
    add_dependencies(ambrel_test_programs ${name})
endfunction()
