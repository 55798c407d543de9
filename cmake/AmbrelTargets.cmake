# Helpers shared by every folder's CMakeLists.txt.

# The precompiled Qt and standard headers, built once and reused by every library: a precompiled header weighs
# about 150 MB with debug information, so one per library was a third of the build folder. Every library compiles
# with the same flags and the same Qt macros as far as these headers look (-Winvalid-pch says when one does not).
# Code that compiles against Qt Widgets reuses a second one that also holds the widget and painting headers nearly
# every view includes: parsing them was more than half of a view's compile.
set(AMBREL_PCH_CORE_HEADERS <QtCore/QString> <QtCore/QObject> <QtCore/QDateTime> <functional> <memory> <optional>
                            <string> <vector>)
set(AMBREL_PCH_WIDGETS_HEADERS
    <QtCore/QStringList> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QPointer> <QtGui/QPainter>
    <QtGui/QPainterPath> <QtGui/QColor> <QtGui/QFontMetricsF> <QtGui/QImage> <QtGui/QMouseEvent> <QtWidgets/QWidget>
    <QtWidgets/QVBoxLayout> <QtWidgets/QHBoxLayout> <QtWidgets/QLabel> <QtWidgets/QAbstractButton>
    <QtWidgets/QApplication>)
file(WRITE "${PROJECT_BINARY_DIR}/ambrel_pch.cpp" "// Compiles the shared precompiled header only.\n")
add_library(ambrel_pch OBJECT "${PROJECT_BINARY_DIR}/ambrel_pch.cpp")
target_link_libraries(ambrel_pch PRIVATE ambrel_warnings Qt6::Core)
target_precompile_headers(ambrel_pch PRIVATE ${AMBREL_PCH_CORE_HEADERS})
add_library(ambrel_pch_widgets OBJECT "${PROJECT_BINARY_DIR}/ambrel_pch.cpp")
target_link_libraries(ambrel_pch_widgets PRIVATE ambrel_warnings Qt6::Widgets)
target_precompile_headers(ambrel_pch_widgets PRIVATE ${AMBREL_PCH_CORE_HEADERS} ${AMBREL_PCH_WIDGETS_HEADERS})

# Whether TARGET compiles against Qt Widgets: it links it, or links something that passes it on.
function(ambrel_compiles_with_widgets target result)
    get_target_property(queue ${target} LINK_LIBRARIES)
    set(seen "")
    while(queue)
        list(POP_FRONT queue lib)
        if(lib MATCHES "^\\$<" OR lib IN_LIST seen)
            continue() # a private link of a dependency ($<LINK_ONLY:…>) passes on no headers
        endif()
        list(APPEND seen ${lib})
        if(lib STREQUAL "Qt6::Widgets")
            set(${result} TRUE PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${lib})
            get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
            if(more)
                list(APPEND queue ${more})
            endif()
        endif()
    endwhile()
    set(${result} FALSE PARENT_SCOPE)
endfunction()

# Gives each target listed in the global property LIST the precompiled headers of WIDGETS_PCH when it compiles against
# Qt Widgets, else those of CORE_PCH.
function(ambrel_reuse_precompiled_headers_for list core_pch widgets_pch)
    get_property(targets GLOBAL PROPERTY ${list})
    foreach(name IN LISTS targets)
        ambrel_compiles_with_widgets(${name} widgets)
        if(widgets)
            target_precompile_headers(${name} REUSE_FROM ${widgets_pch})
        else()
            target_precompile_headers(${name} REUSE_FROM ${core_pch})
        endif()
    endforeach()
endfunction()

# Called once every target exists: gives each library and test the precompiled headers that match what it compiles
# against, as a library's links are only known once every folder has been read.
function(ambrel_reuse_precompiled_headers)
    ambrel_reuse_precompiled_headers_for(AMBREL_PCH_LIBRARIES ambrel_pch ambrel_pch_widgets)
    ambrel_reuse_precompiled_headers_for(AMBREL_PCH_TESTS ambrel_test_support ambrel_test_pch_widgets)
endfunction()

# ambrel_add_library(NAME SOURCES ... [PUBLIC_LINKS ...] [PRIVATE_LINKS ...])
# One static library per source folder, with our warnings and the shared precompiled headers.
function(ambrel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ambrel_warnings ${ARG_PRIVATE_LINKS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    set_property(GLOBAL APPEND PROPERTY AMBREL_PCH_LIBRARIES ${name})
    # Which library compiles each source, so the fuzz targets' replays link it instead of compiling it again.
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path "${source}" ABSOLUTE)
        set_property(GLOBAL PROPERTY "AMBREL_LIBRARY_OF_${path}" ${name})
    endforeach()
endfunction()

# ambrel_add_test(NAME SOURCES ... LINKS ...)
# One GoogleTest executable per library; every case is registered with CTest.
function(ambrel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ambrel_warnings ambrel_test_support ${ARG_LINKS} GTest::gmock)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    set_property(GLOBAL APPEND PROPERTY AMBREL_PCH_TESTS ${name})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name})
    add_dependencies(ambrel_test_programs ${name})
endfunction()

# A static library <name> holding the SHA-256 of the loadable module <module> (<namespace>::kBuiltDigest, declared
# in <header>), for the programs that load it: their loader refuses any other file, since the helper trusts the app by
# the digest of its executable alone and a swapped module would run inside it.
function(ambrel_add_module_digest name module header namespace)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.cpp")
    add_custom_command(
        OUTPUT "${source}"
        COMMAND "${CMAKE_COMMAND}" -DMODULE=$<TARGET_FILE:${module}> -DOUTPUT=${source} -DHEADER=${header}
                -DNAMESPACE=${namespace} -P "${PROJECT_SOURCE_DIR}/cmake/ModuleDigest.cmake"
        DEPENDS ${module} "${PROJECT_SOURCE_DIR}/cmake/ModuleDigest.cmake"
        COMMENT "Recording the digest of ${module}"
        VERBATIM)
    add_library(${name} STATIC "${source}")
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()
