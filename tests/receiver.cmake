# The receiver's serial line and the command exchange, over real pseudo-terminals.
trovenix_add_test(TestSerialReceiverPort SOURCES receiver/TestSerialReceiverPort.cpp LIBS trovenix_receiver)
trovenix_add_test(TestReceiverExchange SOURCES receiver/TestReceiverExchange.cpp LIBS trovenix_launcher)

# End to end: the real launcher binary with a receiver and a stand-in navigation program.
trovenix_add_test(TestReceiverEndToEnd SOURCES receiver/TestReceiverEndToEnd.cpp
                  PROGRAMS TROVENIX_LAUNCHER_PATH=Trovenix)
# Port names a user recognises, and why a port would not open.
trovenix_add_test(TestSerialPortList SOURCES receiver/TestSerialPortList.cpp LIBS trovenix_receiver)
# Ended from outside (signals, the X server gone) on an X server of its own.
trovenix_add_test(TestLauncherEndings SOURCES launcher/TestLauncherEndings.cpp PROGRAMS TROVENIX_LAUNCHER_PATH=Trovenix)
set_tests_properties(TestLauncherEndings PROPERTIES LABELS desktop)

# The receiver's device held by the system's services: gpsd on a pseudo-terminal (on the one port the
# launcher asks, so never beside another run of it), ModemManager on a private system bus, a port that
# a process of another user holds for exclusive use.
if(NOT WIN32)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Network)
    trovenix_add_test(TestReceiverServices SOURCES receiver/TestReceiverServices.cpp LIBS trovenix_receiver Qt6::Network
                      PROGRAMS TROVENIX_LAUNCHER_PATH=Trovenix)
    target_compile_definitions(TestReceiverServices PRIVATE TROVENIX_TEST_SUPPORT="${CMAKE_CURRENT_SOURCE_DIR}/support")
    set_tests_properties(TestReceiverServices PROPERTIES RESOURCE_LOCK gpsd-port)
    # Floods on gpsd's port, in a network of the test's own where it can make one (bench/run measures
    # what they cost).
    add_executable(trovenix_gpsd_flood support/gpsd-flood/GpsdFlood.cpp)
    target_link_libraries(trovenix_gpsd_flood PRIVATE trovenix_options)
    trovenix_add_test(TestGpsdFloods SOURCES receiver/TestGpsdFloods.cpp LIBS trovenix_receiver Qt6::Network
                      PROGRAMS TROVENIX_LAUNCHER_PATH=Trovenix GPSD_FLOOD_PATH=trovenix_gpsd_flood)
    set_tests_properties(TestGpsdFloods PROPERTIES RESOURCE_LOCK gpsd-port)
endif()
# The exchange's steps as both programs run them, against a scripted port.
trovenix_add_test(TestExchangeSteps SOURCES receiver/TestExchangeSteps.cpp LIBS trovenix_receiver)
