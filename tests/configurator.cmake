# The configurator: its window, the command-list editors, the program list and its dialog.
foreach(name TestConfiguratorWindow TestCommandListEditor TestApplicationList TestReceiverCheck TestReceiverWatch)
    trovenix_add_test(${name} SOURCES configurator/${name}.cpp LIBS trovenix_configurator)
endforeach()

# Across both programs, through the settings file.
trovenix_add_test(TestConfiguratorToChooser SOURCES configurator/TestConfiguratorToChooser.cpp
                  LIBS trovenix_configurator trovenix_launcher)

# Desktop sessions on a private X server, driven with xdotool.
add_executable(WritePeFixture configurator/WritePeFixture.cpp)
target_link_libraries(WritePeFixture PRIVATE trovenix_options trovenix_test_support)
add_executable(RunPtyReceiver configurator/RunPtyReceiver.cpp)
target_link_libraries(RunPtyReceiver PRIVATE trovenix_options trovenix_test_support)
foreach(scenario command programs escape paste check insert switch-off no-port)
    trovenix_add_desktop_check(ConfiguratorDesktop_${scenario} TIMEOUT 120
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/configurator/desktop-session.sh ${scenario}
                $<TARGET_FILE:trovenix_konfigurator> $<TARGET_FILE:WritePeFixture>
                $<TARGET_FILE:RunPtyReceiver>)
endforeach()
