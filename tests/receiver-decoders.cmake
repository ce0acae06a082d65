# What the receiver says, taken apart: the stream of lines and frames, the family, the answers and
# the state, against the recorded output of real receivers.
foreach(test TestReceiverStream TestReceiverRecognition TestReceiverAnswer TestReceiverState)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/receiver/${test}.cpp)
        trovenix_add_test(${test} SOURCES receiver/${test}.cpp LIBS trovenix_receiver)
        target_compile_definitions(${test} PRIVATE TROVENIX_RECEIVER_DATA="${CMAKE_CURRENT_SOURCE_DIR}/receiver/data")
    endif()
endforeach()

# The stream and the decoders under libFuzzer, built with clang beside the main build, the recorded
# receivers as seeds. The sources are named one by one: the rest of the room needs more than QtCore.
set(receiver_decoder_sources NmeaSentence ReceiverAnswer ReceiverPacket ReceiverRecognition ReceiverState ReceiverStream
    SentenceChecksum UbxMessages)
list(TRANSFORM receiver_decoder_sources PREPEND ${CMAKE_SOURCE_DIR}/src/receiver/)
list(TRANSFORM receiver_decoder_sources APPEND .cpp)
add_test(NAME FuzzReceiverStream
         COMMAND ${CMAKE_COMMAND} -DNAME=FuzzReceiverStream -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz-receiver-stream
                 "-DSOURCES=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/FuzzReceiverStream.cpp;${receiver_decoder_sources}"
                 -DINCLUDES=${CMAKE_SOURCE_DIR}/src
                 "-DSYSTEM_INCLUDES=$<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>"
                 -DLINK=$<TARGET_FILE:Qt6::Core> -DSEEDS=${CMAKE_CURRENT_SOURCE_DIR}/receiver/data
                 -DREGRESSIONS=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions-receiver-stream
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RunFuzz.cmake)
set_tests_properties(FuzzReceiverStream PROPERTIES TIMEOUT 900)

# The stream against gpsd's own packet lexer (libgpsdpacket, from gpsd's Python binding) on gpsd's
# recorded receivers.
trovenix_add_test(TestStreamAgainstGpsd SOURCES receiver/TestStreamAgainstGpsd.cpp receiver/GpsdPacketLexer.cpp
                  LIBS trovenix_receiver gpsdpacket)
target_include_directories(TestStreamAgainstGpsd PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/receiver)
target_compile_definitions(TestStreamAgainstGpsd PRIVATE TROVENIX_GPSD_LOGS="${CMAKE_CURRENT_SOURCE_DIR}/receiver/gpsd-logs")
