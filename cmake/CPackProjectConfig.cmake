# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE).
# The Debian package's dependencies come from dpkg-shlibdeps alone; without
# it CPack would quietly make a package that depends on nothing.
if(CPACK_GENERATOR STREQUAL "DEB")
    find_program(QUORVEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
    find_program(QUORVEL_FILE file)
    if(NOT QUORVEL_DPKG_SHLIBDEPS OR NOT QUORVEL_FILE)
        message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps and file "
                            "(packages dpkg-dev and file; tools/setup installs them)")
    endif()
endif()
