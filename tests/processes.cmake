# The process table against real child processes.
trovenix_add_test(TestProcessTable LIBS trovenix_platform)
