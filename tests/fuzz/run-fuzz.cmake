# Builds the settings fuzzer with clang (the main build uses g++) and runs a campaign bounded in
# time on a copy of the seed corpus, after replaying every input that once failed.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DQT_INCLUDES=a;b -DQT_CORE=libQt6Core.so [-DSECONDS=60] -P run-fuzz.cmake
if(NOT SECONDS)
    set(SECONDS 60)
endif()
find_program(CLANG NAMES clang++-14 clang++ REQUIRED)
file(GLOB settings_sources ${SOURCE_DIR}/src/settings/*.cpp)
list(FILTER settings_sources EXCLUDE REGEX "Win\\.cpp$")
set(includes -I${SOURCE_DIR}/src)
foreach(dir IN LISTS QT_INCLUDES)
    list(APPEND includes -isystem ${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK_DIR})
set(fuzzer ${WORK_DIR}/FuzzSettingsFile)
execute_process(
    COMMAND ${CLANG} -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII ${includes}
            ${SOURCE_DIR}/tests/fuzz/FuzzSettingsFile.cpp ${settings_sources} ${QT_CORE} -o ${fuzzer}
    RESULT_VARIABLE built)
if(NOT built EQUAL 0)
    message(FATAL_ERROR "the fuzzer did not build")
endif()

file(GLOB regressions ${SOURCE_DIR}/tests/fuzz/regressions/*)
if(regressions)
    execute_process(COMMAND ${fuzzer} ${regressions} RESULT_VARIABLE replayed)
    if(NOT replayed EQUAL 0)
        message(FATAL_ERROR "an input that once failed fails again")
    endif()
endif()

set(corpus ${WORK_DIR}/corpus)
file(REMOVE_RECURSE ${corpus})
file(COPY ${SOURCE_DIR}/tests/fuzz/corpus/ DESTINATION ${corpus})
execute_process(
    COMMAND ${fuzzer} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -artifact_prefix=${WORK_DIR}/
            -print_final_stats=1 ${corpus}
    RESULT_VARIABLE campaign)
if(NOT campaign EQUAL 0)
    message(FATAL_ERROR "the campaign found a failing input: see ${WORK_DIR}/crash-* and add it to tests/fuzz/regressions")
endif()
