# Installed files besides the two programs (their rules are in app/ and cli/),
# and the Debian package made from the same install tree by `cpack -G DEB`.

# The man page gets the version and its date from the project.
configure_file(res/quorvel-cli.1.in ${PROJECT_BINARY_DIR}/res/quorvel-cli.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/res/quorvel-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(QUORVEL_GUI)
    install(FILES res/quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES res/quorvel.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps)
endif()

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Tarnwell")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "locks files in place under an 8-character key (not encryption)")
set(CPACK_PACKAGE_DESCRIPTION
"Tarnwell (Quorvel) locks and unlocks files, chiefly large video files, in
place and in constant time: it swaps a file's first 8 bytes for an
8-character key and keeps the original 8 bytes at the file's end.
Unlocking with the same key puts them back.
.
This is NOT encryption: every byte from offset 8 on stays readable.
.
The package holds the desktop program Quorvel and the command-line
program quorvel-cli.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tarnwell developers <developers@tarnwell.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The dependencies come from the binaries themselves through dpkg-shlibdeps
# (dpkg-dev and file, which tools/setup installs); without those tools, the
# libraries of Debian 12 are named by hand.
find_program(QUORVEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(QUORVEL_FILE file)
if(QUORVEL_DPKG_SHLIBDEPS AND QUORVEL_FILE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(QUORVEL_GUI)
        # Loaded at run time, so invisible to dpkg-shlibdeps: the platform
        # plugins (X11, Wayland) without which no window opens.
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    endif()
else()
    set(_depends "libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1 (>= 3.0)")
    if(QUORVEL_GUI)
        string(APPEND _depends ", libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), qt6-qpa-plugins")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_depends}")
endif()

include(CPack)
