# The process table against real child processes.
trovenix_add_test(TestProcessTable SOURCES platform/TestProcessTable.cpp LIBS trovenix_platform)
