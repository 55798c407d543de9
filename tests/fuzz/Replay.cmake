# Each fuzz target as a program of the main build that runs every saved input once (its seeds, its saved crash
# inputs and its further seed folders), as libFuzzer's -runs=0 does, registered with CTest. So every test run, the
# sanitizer build's included, replays them: a fixed crash that comes back, or a target's check gone stale, fails the
# suite without a clang build. scripts/fuzz does the fuzzing itself.
add_library(ambrel_fuzz_replay_main STATIC "${CMAKE_CURRENT_LIST_DIR}/../support/FuzzReplayMain.cpp")
target_link_libraries(ambrel_fuzz_replay_main PRIVATE ambrel_warnings Qt6::Core)

function(ambrel_fuzz name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOURCE;MAX_LEN" "SOURCES;LINK;SEEDS")
    set(fuzz "${PROJECT_SOURCE_DIR}/tests/fuzz")
    string(REGEX REPLACE "-fuzz$" "" corpus "${name}")
    set(target "ambrel_fuzz_replay_${corpus}")
    # A source one of the tree's libraries already compiles comes from that library, the rest are compiled here.
    set(sources "")
    set(libraries "")
    foreach(source IN LISTS arg_SOURCES)
        get_property(library GLOBAL PROPERTY "AMBREL_LIBRARY_OF_${PROJECT_SOURCE_DIR}/${source}")
        if(library)
            list(APPEND libraries ${library})
        else()
            list(APPEND sources "${PROJECT_SOURCE_DIR}/${source}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES libraries)
    add_executable(${target} "${fuzz}/${arg_SOURCE}" ${sources})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE ambrel_warnings ambrel_fuzz_replay_main Qt6::Core ${libraries} ${arg_LINK})
    target_precompile_headers(${target} REUSE_FROM ambrel_pch)
    set(folders "${fuzz}/corpus/${corpus}" "${fuzz}/regressions/${corpus}")
    foreach(seed IN LISTS arg_SEEDS)
        list(APPEND folders "${PROJECT_SOURCE_DIR}/${seed}")
    endforeach()
    add_test(NAME fuzz-replay.${corpus} COMMAND ${target} --max-len=${arg_MAX_LEN} ${folders})
    set_tests_properties(fuzz-replay.${corpus} PROPERTIES LABELS ambrel_fuzz_replay
                                                          ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    add_dependencies(ambrel_test_programs ${target})
    set_property(GLOBAL APPEND PROPERTY ambrel_fuzz_replayed "${arg_SOURCE}")
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/FuzzTargets.cmake")

# A target written but not declared would never run.
file(GLOB written RELATIVE "${CMAKE_CURRENT_LIST_DIR}" "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
get_property(declared GLOBAL PROPERTY ambrel_fuzz_replayed)
foreach(source IN LISTS written)
    if(NOT source IN_LIST declared)
        message(FATAL_ERROR "tests/fuzz/${source} is no target of tests/fuzz/FuzzTargets.cmake")
    endif()
endforeach()
