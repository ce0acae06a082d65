# The configurator: its window, the command-list editors, the program list and its dialog.
foreach(name TestConfiguratorWindow TestCommandListEditor TestApplicationList)
    trovenix_add_test(${name} GUI SOURCES configurator/${name}.cpp configurator/ConfiguratorFixture.h
                      LIBS trovenix_configurator)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endforeach()
