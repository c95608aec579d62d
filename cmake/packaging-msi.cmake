# The Windows installer: the target quorvel-msi (part of the windows build)
# makes Quorvel-<version>-win64.msi from res/Quorvel.wxs with wixl (Debian's
# msitools, which tools/setup installs). It installs Quorvel.exe, its help
# page and quorvel-cli.exe for the user who runs it, without administrator
# rights, with a Start menu shortcut and a Send To entry; the zip of
# cmake/packaging-windows.cmake stays for those who want no install.

find_program(QUORVEL_WIXL wixl REQUIRED)

# Windows Installer compares three fields, major.minor.build (at most
# 255.255.65535), and ignores a fourth: the project's patch and tweak share
# the build field as patch * 1000 + tweak, so 1.0.0.1 is 1.0.1, 1.0.1.0 is
# 1.0.1000, and each version of the project is newer than the one before.
set(tweak ${PROJECT_VERSION_TWEAK})
if(tweak STREQUAL "")
    set(tweak 0)
endif()
if(PROJECT_VERSION_MAJOR GREATER 255 OR PROJECT_VERSION_MINOR GREATER 255
   OR PROJECT_VERSION_PATCH GREATER 64 OR tweak GREATER 999)
    message(FATAL_ERROR "Version ${PROJECT_VERSION} does not fit the installer's major.minor.(patch * 1000 + tweak)")
endif()
math(EXPR msi_build "${PROJECT_VERSION_PATCH} * 1000 + ${tweak}")
set(QUORVEL_MSI_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${msi_build})
# An installer replaces every install of an older version and of its own
# (another build of the same version): every version below the next build.
# (wixl 0.101 writes IncludeMaximum="yes" as the bit of an inclusive minimum,
# 256, never as 512, so the bound is the next build, left out.)
math(EXPR msi_next_build "${msi_build} + 1")
set(QUORVEL_MSI_UPGRADE_BELOW ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${msi_next_build})

# wixl finds the files relative to the folder it runs in: they are gathered
# in build-windows/msi, the programs stripped as in the zip.
set(stage ${PROJECT_BINARY_DIR}/msi)
set(wxs ${PROJECT_SOURCE_DIR}/res/Quorvel.wxs)
set(QUORVEL_MSI ${PROJECT_BINARY_DIR}/Quorvel-${PROJECT_VERSION}-win64.msi)
file(MAKE_DIRECTORY ${stage}/help)
add_custom_command(
    OUTPUT ${QUORVEL_MSI}
    COMMAND ${CMAKE_STRIP} -o ${stage}/Quorvel.exe $<TARGET_FILE:Quorvel>
    COMMAND ${CMAKE_STRIP} -o ${stage}/quorvel-cli.exe $<TARGET_FILE:quorvel-cli>
    COMMAND ${CMAKE_STRIP} -o ${stage}/QuorvelInstallerCheck.dll $<TARGET_FILE:quorvel_installer_check>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/res/help/quorvel.html ${stage}/help/
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/desktop/win/res/Quorvel.ico ${stage}/
    COMMAND ${QUORVEL_WIXL} --arch x64 --define Version=${QUORVEL_MSI_VERSION}
            --define UpgradeBelow=${QUORVEL_MSI_UPGRADE_BELOW} --output ${QUORVEL_MSI} ${wxs}
    WORKING_DIRECTORY ${stage}
    DEPENDS Quorvel quorvel-cli quorvel_installer_check ${wxs} ${PROJECT_SOURCE_DIR}/res/help/quorvel.html
    COMMENT "Making the installer Quorvel-${PROJECT_VERSION}-win64.msi"
    VERBATIM)
add_custom_target(quorvel-msi ALL DEPENDS ${QUORVEL_MSI})

if(BUILD_TESTING)
    # Installs, upgrades (to the next build number) and uninstalls it under
    # wine, in a wine prefix of its own.
    math(EXPR next_build "${msi_build} + 1")
    add_test(NAME installer
             COMMAND ${PROJECT_SOURCE_DIR}/tests/desktop/win/installer-test ${QUORVEL_MSI} ${QUORVEL_MSI_VERSION}
                     ${wxs} ${stage} ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${next_build})
    set_tests_properties(installer PROPERTIES TIMEOUT 300)
endif()
