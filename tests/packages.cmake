# The .tar.gz archive unpacked and started under Xvfb, and scripts/install and scripts/uninstall in a
# scratch home.
trovenix_add_desktop_check(TestPackages TIMEOUT 300
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/packages/check-package.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/packages)
