# A bounded fuzzing campaign on the settings reader and writer, built with clang outside this build.
add_test(NAME FuzzSettingsFile
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz
                 "-DQT_INCLUDES=$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>"
                 -DQT_CORE=$<TARGET_FILE:Qt6::Core> -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run-fuzz.cmake)
set_tests_properties(FuzzSettingsFile PROPERTIES TIMEOUT 900)
