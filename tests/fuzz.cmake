# A bounded fuzzing campaign on the settings file's text, built with clang outside this build.
add_test(NAME FuzzSettingsFile
         COMMAND ${CMAKE_COMMAND} -DNAME=FuzzSettingsFile -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz
                 "-DSOURCES=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/FuzzSettingsFile.cpp;${CMAKE_SOURCE_DIR}/src/settings/IniText.cpp;${CMAKE_SOURCE_DIR}/src/settings/TextCodecLinux.cpp"
                 -DINCLUDES=${CMAKE_SOURCE_DIR}/src
                 "-DSYSTEM_INCLUDES=$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>"
                 -DLINK=$<TARGET_FILE:Qt6::Core> -DSEEDS=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus
                 -DREGRESSIONS=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RunFuzz.cmake)
set_tests_properties(FuzzSettingsFile PROPERTIES TIMEOUT 900)
