# The settings file; SettingsWriter is the writer that the power-cut test kills.
add_executable(SettingsWriter settings/SettingsWriter.cpp)
target_link_libraries(SettingsWriter PRIVATE trovenix_options trovenix_settings)

trovenix_add_test(TestSettingsFile SOURCES settings/TestSettingsFile.cpp LIBS trovenix_settings
                  PROGRAMS SETTINGS_WRITER_PATH=SettingsWriter)
