# The launcher: start-up, launch and watch, tray and close sequence.
trovenix_add_test(TestShellWords SOURCES desktopintegration/TestShellWords.cpp LIBS trovenix_desktop_integration)
trovenix_add_test(TestLauncherStartup SOURCES launcher/TestLauncherStartup.cpp LIBS trovenix_launcher)
trovenix_add_test(TestLauncherClose SOURCES launcher/TestLauncherClose.cpp LIBS trovenix_launcher)
# The platform the launcher asks for in a Wayland session.
trovenix_add_test(TestDisplayPlatform SOURCES launcher/TestDisplayPlatform.cpp LIBS trovenix_launcher)
# The window's outer geometry under a window manager's frame, as plain rectangles.
trovenix_add_test(TestOuterGeometry SOURCES launcher/TestOuterGeometry.cpp LIBS trovenix_launcher)

# A stand-in navigation program that records its arguments.
add_executable(standin support/standin/standin.cpp)
target_link_libraries(standin PRIVATE trovenix_options)

# The real launcher copied into a folder of its own with a settings file and the stand-in.
trovenix_add_test(TestLauncherEndToEnd SOURCES launcher/TestLauncherEndToEnd.cpp
                  PROGRAMS TROVENIX_LAUNCHER_PATH=Trovenix STANDIN_PATH=standin)

# The tray on a real X server with a real notification area: clicks, the menu, the stored geometry.
trovenix_add_desktop_check(TestLauncherTray
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/launcher/xvfb-tray.sh $<TARGET_FILE:Trovenix>)
# The same under a window manager, whose frame the stored outer geometry includes.
trovenix_add_desktop_check(TestLauncherTrayFramed
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/launcher/xvfb-tray.sh --window-manager $<TARGET_FILE:Trovenix>)
# Qt's own texts in the language of a Polish desktop.
trovenix_add_test(TestTranslations SOURCES platform/TestTranslations.cpp LIBS trovenix_widgets
                  ENVIRONMENT LANG=pl_PL.UTF-8 LC_ALL= LC_MESSAGES=)
# The started program held by a handle, and the launcher's own file however it is spelled.
trovenix_add_test(TestStartedProcess SOURCES platform/TestStartedProcess.cpp LIBS trovenix_platform)
# A session or system bus that does not answer is taken for none rather than waited for.
trovenix_add_test(TestSessionBus SOURCES platform/TestSessionBus.cpp LIBS trovenix_platform)
trovenix_add_test(TestPaintingSleeper SOURCES platform/TestPaintingSleeper.cpp LIBS trovenix_widgets)
# What keeps the watch on the started program, and the launcher's window without a notification area.
trovenix_add_test(TestProgramWatch SOURCES launcher/TestProgramWatch.cpp LIBS trovenix_launcher)
# No notification area: the launcher's own small window in its place, until one appears.
trovenix_add_desktop_check(TestLauncherTrayless
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/launcher/xvfb-trayless.sh $<TARGET_FILE:Trovenix>)
# Wayland compositors started headless: the launcher's platform, place, stay-on-top and stored
# geometry on KWin and mutter, its tray and floating chooser on sway, the configurator shown whole.
trovenix_add_desktop_check(TestWaylandKWin
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland-kwin.sh $<TARGET_FILE:Trovenix> $<TARGET_FILE:trovenix_konfigurator>)
trovenix_add_desktop_check(TestWaylandMutter COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland-mutter.sh $<TARGET_FILE:Trovenix>)
trovenix_add_desktop_check(TestWaylandSway
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland-sway.sh $<TARGET_FILE:Trovenix> $<TARGET_FILE:trovenix_konfigurator>)
