# The Windows package: `cpack -G ZIP` in the windows build gives
# Quorvel-<version>-win64.zip, a folder holding the desktop program
# Quorvel.exe with its help page (help\quorvel.html) and quorvel-cli.exe
# beside the README. The programs are linked statically and need no DLL
# beyond Windows' own.

install(FILES README.md DESTINATION .)

set(CPACK_PACKAGE_NAME Quorvel)
set(CPACK_PACKAGE_VENDOR "Tarnwell")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "locks files in place under an 8-character key (not encryption)")
set(CPACK_PACKAGE_FILE_NAME Quorvel-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)

include(CPack)

# The installer beside the zip: Quorvel-<version>-win64.msi.
include(packaging-msi.cmake)
