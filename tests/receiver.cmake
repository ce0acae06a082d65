# The receiver's serial line and the command exchange, over real pseudo-terminals.
trovenix_add_test(TestSerialReceiverPort SOURCES TestSerialReceiverPort.cpp LIBS trovenix_platform)
trovenix_add_test(TestReceiverExchange SOURCES TestReceiverExchange.cpp LIBS trovenix_launcher)

# End to end: the real launcher binary with a receiver and a stand-in navigation program.
trovenix_add_test(TestReceiverEndToEnd SOURCES TestReceiverEndToEnd.cpp)
target_compile_definitions(TestReceiverEndToEnd PRIVATE TROVENIX_LAUNCHER_PATH="$<TARGET_FILE:Trovenix>")
add_dependencies(TestReceiverEndToEnd Trovenix)
# Port names a user recognises, and why a port would not open.
trovenix_add_test(TestSerialPortList SOURCES TestSerialPortList.cpp LIBS trovenix_platform)
# Ended from outside (signals, the X server gone) on an X server of its own.
trovenix_add_test(TestLauncherEndings SOURCES TestLauncherEndings.cpp)
target_compile_definitions(TestLauncherEndings PRIVATE TROVENIX_LAUNCHER_PATH="$<TARGET_FILE:Trovenix>")
add_dependencies(TestLauncherEndings Trovenix)
set_tests_properties(TestLauncherEndings PROPERTIES LABELS desktop)
