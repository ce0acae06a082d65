# Program icons and the launcher's chooser.
trovenix_add_test(TestProgramIcon GUI SOURCES TestProgramIcon.cpp LIBS trovenix_platform)
