# The launcher: start-up, launch and watch, tray and close sequence.
trovenix_add_test(TestShellWords SOURCES TestShellWords.cpp LIBS trovenix_desktop_shell)
trovenix_add_test(TestLauncherStartup SOURCES TestLauncherStartup.cpp LauncherHarness.h LIBS trovenix_launcher)
trovenix_add_test(TestLauncherClose SOURCES TestLauncherClose.cpp LauncherHarness.h LIBS trovenix_launcher)

# A stand-in navigation program that records its arguments.
add_executable(standin support/standin/standin.cpp)
target_link_libraries(standin PRIVATE trovenix_options)

# The real launcher copied into a folder of its own with a settings file and the stand-in.
trovenix_add_test(TestLauncherEndToEnd SOURCES TestLauncherEndToEnd.cpp)
add_dependencies(TestLauncherEndToEnd Trovenix standin)
target_compile_definitions(TestLauncherEndToEnd PRIVATE
    TROVENIX_LAUNCHER="$<TARGET_FILE:Trovenix>"
    STANDIN="$<TARGET_FILE:standin>")

# The tray on a real X server with a real notification area: clicks, the menu, the stored geometry.
trovenix_add_desktop_check(TestLauncherTray COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/xvfb-tray.sh $<TARGET_FILE:Trovenix>)
# The same under a window manager, whose frame the stored outer geometry includes.
trovenix_add_desktop_check(TestLauncherTrayFramed
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/xvfb-tray.sh --window-manager $<TARGET_FILE:Trovenix>)
