# The Windows package: `cpack -G ZIP` in the windows build gives
# Quorvel-<version>-win64.zip, a folder holding the desktop program
# Quorvel.exe with its help page (help\quorvel.html) and quorvel-cli.exe
# beside README.txt. The programs are linked statically and need no DLL
# beyond Windows' own.

# The README is the Windows user's, not the developer's README.md: plain
# ASCII text with Windows line ends, so that Notepad on every Windows shows
# it as written.
configure_file(${PROJECT_SOURCE_DIR}/res/README-windows.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME Quorvel)
set(CPACK_PACKAGE_VENDOR "Tarnwell")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "locks files in place under an 8-byte key (not encryption)")
set(CPACK_PACKAGE_FILE_NAME Quorvel-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)

include(CPack)

# The installer beside the zip: Quorvel-<version>-win64.msi.
include(${CMAKE_CURRENT_LIST_DIR}/packaging-msi.cmake)
