# The settings file; SettingsWriter is the writer that the power-cut test kills.
add_executable(SettingsWriter SettingsWriter.cpp)
target_link_libraries(SettingsWriter PRIVATE trovenix_options trovenix_settings)

trovenix_add_test(TestSettingsFile LIBS trovenix_settings PROGRAMS SETTINGS_WRITER_PATH=SettingsWriter)
