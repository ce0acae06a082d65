# Program icons and the launcher's chooser.
trovenix_add_test(TestProgramIcon SOURCES widgets/TestProgramIcon.cpp LIBS trovenix_widgets)
trovenix_add_test(TestChooser SOURCES launcher/TestChooser.cpp LIBS trovenix_launcher)
trovenix_add_test(TestChooserRows SOURCES launcher/TestChooserRows.cpp LIBS trovenix_launcher)

# The icon reader under libFuzzer: built with clang beside the main build, a short bounded run.
add_executable(MakePeIconSeeds fuzz/MakePeIconSeeds.cpp)
target_link_libraries(MakePeIconSeeds PRIVATE trovenix_options trovenix_test_support)
add_test(NAME FuzzPeIcon
         COMMAND ${CMAKE_COMMAND} -DNAME=FuzzPeIcon -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/fuzz-pe-icon
                 "-DSOURCES=${CMAKE_CURRENT_SOURCE_DIR}/fuzz/FuzzPeIcon.cpp;${CMAKE_SOURCE_DIR}/src/widgets/PeIconReader.cpp"
                 -DINCLUDES=${CMAKE_SOURCE_DIR}/src -DSEEDS_TOOL=$<TARGET_FILE:MakePeIconSeeds> -DSECONDS=20
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RunFuzz.cmake)
set_tests_properties(FuzzPeIcon PROPERTIES TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
