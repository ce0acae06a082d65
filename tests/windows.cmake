# The Windows service functions, cross-compiled with mingw-w64 and run under Wine. Fails (never
# skips) when either is missing. The first run creates a Wine prefix in the build folder, which
# takes a while; later runs reuse it.
add_test(NAME TestWindowsSystem
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/run-under-wine.sh ${CMAKE_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/windows ${TROVENIX_WERROR})
# The settings file's storage on Windows (the lock, the replacement an open handle delays, the
# in-place write) the same way, in the same Wine prefix. The two take turns: each ends the prefix's
# Wine server when it is done.
add_test(NAME TestWindowsSettings
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/run-under-wine.sh ${CMAKE_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/windows ${TROVENIX_WERROR} TestWindowsSettings)
set_tests_properties(TestWindowsSystem TestWindowsSettings PROPERTIES TIMEOUT 600 RESOURCE_LOCK windows-wine-prefix)

# The Windows release: scripts/build-windows makes the zip, and both programs run from it under
# Wine on a private X server. Skipped, loudly, only when the Qt for Windows archive is missing.
add_test(NAME TestWindowsRelease
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/release-under-wine.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(TestWindowsRelease PROPERTIES
    TIMEOUT 1800 SKIP_RETURN_CODE 77 LABELS desktop ENVIRONMENT "TROVENIX_WERROR=${TROVENIX_WERROR}")
