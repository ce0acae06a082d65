# Reliability under faults: power cuts during the programs' writes, a misbehaving receiver, and
# hostile settings files.
# The two writers' cuts run as tests of their own, so that they share the machine's cores.
add_executable(TestProgramPowerCut TestProgramPowerCut.cpp)
target_link_libraries(TestProgramPowerCut PRIVATE trovenix_options Qt6::Test trovenix_test_support trovenix_launcher
                                                  trovenix_configurator)
foreach(function launcherCloseKeepsEveryKeyWhole configuratorSaveKeepsTheWholeFile)
    add_test(NAME TestProgramPowerCut.${function} COMMAND TestProgramPowerCut ${function})
    set_tests_properties(TestProgramPowerCut.${function} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
endforeach()

trovenix_add_test(TestReceiverFaults SOURCES TestReceiverFaults.cpp LIBS trovenix_settings)
target_compile_definitions(TestReceiverFaults PRIVATE TROVENIX_LAUNCHER_PATH="$<TARGET_FILE:Trovenix>")
add_dependencies(TestReceiverFaults Trovenix)

trovenix_add_test(TestHostileSettings
                  SOURCES TestHostileSettings.cpp configurator/ConfiguratorFixture.h
                  LIBS trovenix_launcher trovenix_configurator)
target_include_directories(TestHostileSettings PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
