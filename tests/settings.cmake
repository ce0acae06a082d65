# The settings file; SettingsWriter is the writer that the power-cut test kills.
add_executable(SettingsWriter SettingsWriter.cpp)
target_link_libraries(SettingsWriter PRIVATE trovenix_options trovenix_settings)

trovenix_add_test(TestSettingsFile SOURCES TestSettingsFile.cpp LIBS trovenix_settings)
add_dependencies(TestSettingsFile SettingsWriter)
target_compile_definitions(TestSettingsFile PRIVATE SETTINGS_WRITER="$<TARGET_FILE:SettingsWriter>")
