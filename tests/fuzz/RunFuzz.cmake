# Builds one libFuzzer target with clang (the main build uses g++) and runs a campaign bounded in
# time: first every input that once failed, then the seeds (a folder, or a tool that writes them).
#
#   cmake -DNAME=FuzzX -DSOURCES=a.cpp;b.cpp -DWORK_DIR=... [-DINCLUDES=dir;...] [-DSYSTEM_INCLUDES=dir;...]
#         [-DLINK=lib.so;...] [-DSEEDS=dir] [-DSEEDS_TOOL=tool] [-DREGRESSIONS=dir] [-DSECONDS=60] -P RunFuzz.cmake
if(NOT SECONDS)
    set(SECONDS 60)
endif()
find_program(CLANG NAMES clang++-14 clang++)
if(NOT CLANG)
    message(FATAL_ERROR "clang++ was not found; scripts/setup installs it")
endif()
set(flags)
foreach(dir IN LISTS INCLUDES)
    list(APPEND flags -I${dir})
endforeach()
foreach(dir IN LISTS SYSTEM_INCLUDES)
    list(APPEND flags -isystem ${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR}/artifacts)

set(fuzzer ${WORK_DIR}/${NAME})
execute_process(
    COMMAND ${CLANG} -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII ${flags} ${SOURCES} ${LINK} -o ${fuzzer}
    RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "the fuzzer ${NAME} did not build")
endif()

if(REGRESSIONS)
    file(GLOB regressions ${REGRESSIONS}/*)
    if(regressions)
        execute_process(COMMAND ${fuzzer} ${regressions} RESULT_VARIABLE replayed)
        if(NOT replayed EQUAL 0)
            message(FATAL_ERROR "an input that once failed fails again")
        endif()
    endif()
endif()

# The campaign grows a copy, so the seeds in the source tree stay as they are.
set(corpus ${WORK_DIR}/corpus)
file(REMOVE_RECURSE ${corpus})
file(MAKE_DIRECTORY ${corpus})
if(SEEDS)
    file(COPY ${SEEDS}/ DESTINATION ${corpus})
endif()
if(SEEDS_TOOL)
    execute_process(COMMAND ${SEEDS_TOOL} ${corpus} RESULT_VARIABLE seeded)
    if(NOT seeded EQUAL 0)
        message(FATAL_ERROR "writing the seeds failed")
    endif()
endif()

execute_process(
    COMMAND ${fuzzer} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            -artifact_prefix=${WORK_DIR}/artifacts/ ${corpus}
    RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
    message(FATAL_ERROR "the fuzzer found a fault; the input is in ${WORK_DIR}/artifacts: add it to the regressions")
endif()
