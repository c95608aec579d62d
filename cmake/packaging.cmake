# The installed files besides the two programs (their rules are in desktop/qt/ and
# cli/) are made in res/; here the Debian package is made from the same
# install tree by `cpack -G DEB` (tools/check-package runs lintian on it).

add_subdirectory(res)

# The same permissions whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Tarnwell")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "locks files in place under an 8-byte key (not encryption)")
set(CPACK_PACKAGE_DESCRIPTION
"Tarnwell (Quorvel) locks and unlocks files, chiefly large video files, in
place and in constant time: it swaps a file's first 8 bytes for an
8-byte key and keeps the original 8 bytes at the file's end.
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

set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarnwell.example/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The dependencies come from the binaries themselves through dpkg-shlibdeps
# (dpkg-dev and file, which tools/setup installs), and from nothing else; the
# project config refuses to make the package without them. Qt's X11 platform
# plugin comes with libqt6gui6; its Wayland one is a package of its own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)
if(QUORVEL_GUI)
    # The desktop's own file chooser and look on GTK desktops (GNOME, Xfce,
    # MATE, Cinnamon); without it Qt's own chooser serves. Qt's Wayland
    # plugin, so that a Wayland session runs the program natively; without
    # it the program runs through XWayland.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme, qt6-wayland")
endif()

include(CPack)
