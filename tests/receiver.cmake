# The receiver's serial line and the command exchange, over real pseudo-terminals.
trovenix_add_test(TestSerialReceiverPort SOURCES TestSerialReceiverPort.cpp LIBS trovenix_platform)
trovenix_add_test(TestReceiverExchange SOURCES TestReceiverExchange.cpp LIBS trovenix_launcher)

# End to end: the real launcher binary with a receiver and a stand-in navigation program.
trovenix_add_test(TestReceiverEndToEnd SOURCES TestReceiverEndToEnd.cpp)
target_compile_definitions(TestReceiverEndToEnd PRIVATE TROVENIX_LAUNCHER_PATH="$<TARGET_FILE:Trovenix>")
add_dependencies(TestReceiverEndToEnd Trovenix)
# Port names a user recognises, and why a port would not open.
trovenix_add_test(TestSerialPortList SOURCES TestSerialPortList.cpp LIBS trovenix_platform)

# The receiver's device held by the system's services: gpsd on a pseudo-terminal (on the one port the
# launcher asks, so never beside another run of it), ModemManager on a private system bus, a port that
# a process of another user holds for exclusive use.
if(NOT WIN32)
    trovenix_add_test(TestReceiverServices SOURCES TestReceiverServices.cpp LIBS trovenix_platform Qt6::Network)
    target_compile_definitions(TestReceiverServices PRIVATE TROVENIX_LAUNCHER_PATH="$<TARGET_FILE:Trovenix>"
                                                            TROVENIX_TEST_SUPPORT="${CMAKE_CURRENT_SOURCE_DIR}/support")
    add_dependencies(TestReceiverServices Trovenix)
    set_tests_properties(TestReceiverServices PROPERTIES RESOURCE_LOCK gpsd-port)
endif()
