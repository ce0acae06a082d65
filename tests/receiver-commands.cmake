# What is said to the receiver, apart from any port: the forms of a stored command, the sentences'
# checksums and the catalogue of commands.
foreach(name TestCommandForm TestSentenceChecksum TestCommandCatalogue)
    trovenix_add_test(${name} SOURCES receiver/${name}.cpp LIBS trovenix_receiver)
endforeach()

# A bounded fuzzing campaign on the command forms, built with clang outside this build.
add_test(NAME FuzzCommandForm
         COMMAND ${CMAKE_COMMAND} -DNAME=FuzzCommandForm -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz-commands
                 "-DSOURCES=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/FuzzCommandForm.cpp;${CMAKE_SOURCE_DIR}/src/receiver/CommandForm.cpp;${CMAKE_SOURCE_DIR}/src/receiver/UbxMessages.cpp;${CMAKE_SOURCE_DIR}/src/receiver/SentenceChecksum.cpp"
                 -DINCLUDES=${CMAKE_SOURCE_DIR}/src
                 "-DSYSTEM_INCLUDES=$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>"
                 -DLINK=$<TARGET_FILE:Qt6::Core> -DSEEDS=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/command-corpus
                 -DREGRESSIONS=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/command-regressions -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RunFuzz.cmake)
set_tests_properties(FuzzCommandForm PROPERTIES TIMEOUT 900)
