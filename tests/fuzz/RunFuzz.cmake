# Builds the icon reader's libFuzzer target with clang and runs a short, bounded campaign seeded
# with the test fixtures. Run by CTest:
#   cmake -DCLANGXX=... -DSOURCE_DIR=<src> -DFUZZ_SOURCE=... -DSEEDS_TOOL=... -DWORK_DIR=... -DSECONDS=N -P RunFuzz.cmake
if(NOT CLANGXX)
    message(FATAL_ERROR "clang++ was not found; scripts/setup installs it")
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/corpus ${WORK_DIR}/artifacts)

set(fuzzer ${WORK_DIR}/FuzzPeIcon)
set(inputs ${SOURCE_DIR}/platform/PeIconReader.cpp ${SOURCE_DIR}/platform/PeIconReader.h ${FUZZ_SOURCE})
set(stale FALSE)
foreach(input IN LISTS inputs)
    if(NOT EXISTS ${fuzzer} OR ${input} IS_NEWER_THAN ${fuzzer})
        set(stale TRUE)
    endif()
endforeach()
if(stale)
    execute_process(
        COMMAND ${CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                -I${SOURCE_DIR} ${SOURCE_DIR}/platform/PeIconReader.cpp ${FUZZ_SOURCE} -o ${fuzzer}
        RESULT_VARIABLE built)
    if(NOT built EQUAL 0)
        message(FATAL_ERROR "building the fuzzer failed")
    endif()
endif()

execute_process(COMMAND ${SEEDS_TOOL} ${WORK_DIR}/seeds RESULT_VARIABLE seeded)
if(NOT seeded EQUAL 0)
    message(FATAL_ERROR "writing the seeds failed")
endif()

execute_process(
    COMMAND ${fuzzer} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix=${WORK_DIR}/artifacts/ ${WORK_DIR}/corpus ${WORK_DIR}/seeds
    RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
    message(FATAL_ERROR "the fuzzer found a fault; the input is in ${WORK_DIR}/artifacts")
endif()
