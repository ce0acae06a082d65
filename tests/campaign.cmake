# Reliability under faults: power cuts during the programs' writes, a misbehaving receiver, and
# hostile settings files.
trovenix_add_test(TestProgramPowerCut GUI SOURCES TestProgramPowerCut.cpp LauncherHarness.h
                  LIBS trovenix_launcher trovenix_configurator)

trovenix_add_test(TestReceiverFaults SOURCES TestReceiverFaults.cpp LIBS trovenix_settings)
target_compile_definitions(TestReceiverFaults PRIVATE TROVENIX_LAUNCHER_PATH="$<TARGET_FILE:Trovenix>")
add_dependencies(TestReceiverFaults Trovenix)

trovenix_add_test(TestHostileSettings GUI
                  SOURCES TestHostileSettings.cpp LauncherHarness.h configurator/ConfiguratorFixture.h
                  LIBS trovenix_launcher trovenix_configurator)
target_include_directories(TestHostileSettings PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
