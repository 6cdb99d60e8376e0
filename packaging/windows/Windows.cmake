# The Windows packages, made by CPack from the windows build: a portable zip and a 64-bit
# NSIS installer (Start Menu shortcut, uninstaller, an entry in Add/Remove Programs).
set(CPACK_PACKAGE_NAME sorvale)
set(CPACK_PACKAGE_VENDOR "Sorvale")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_FILE_NAME sorvale-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Sorvale)
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)

set(art ${PROJECT_SOURCE_DIR}/ui/win32/art)
# The installer is made from the project's own template (NSIS.template.in beside this file):
# see there what it promises.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_PACKAGE_NAME Sorvale)
set(CPACK_NSIS_DISPLAY_NAME Sorvale)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_URL_INFO_ABOUT "https://example.org/sorvale")
set(CPACK_NSIS_CONTACT "info@example.org")
set(CPACK_SORVALE_ICON ${art}/sorvale.ico)
set(CPACK_SORVALE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SORVALE_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
# A sums file beside the downloads.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/Checksums.cmake)
include(CPack)
