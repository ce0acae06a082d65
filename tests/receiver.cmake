# The receiver's serial line and the command exchange, over real pseudo-terminals.
trovenix_add_test(TestSerialReceiverPort SOURCES TestSerialReceiverPort.cpp LIBS trovenix_platform)
trovenix_add_test(TestReceiverExchange GUI SOURCES TestReceiverExchange.cpp LIBS trovenix_launcher)
