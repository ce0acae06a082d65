# Program icons and the launcher's chooser.
trovenix_add_test(TestProgramIcon GUI SOURCES TestProgramIcon.cpp LIBS trovenix_platform)
trovenix_add_test(TestChooser GUI SOURCES TestChooser.cpp LIBS trovenix_launcher)
