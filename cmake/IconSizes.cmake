# The program icon's sizes are listed once, in res/icons/sizes (one size in
# pixels a line), which tools/make-icons, tools/make-ico and
# tools/check-package read as well. From it the build makes what the
# programs need:
#   QUORVEL_ICON_SIZES, QUORVEL_ICON_PNGS   the sizes, and the PNG of each;
#   quorvel_icon_sizes                      an interface library giving
#                                           "res/IconSizes.h" (kIconSizes);
#   QUORVEL_ICON_QRC                        the Qt program's resource file,
#                                           with the PNG of every size.
set(QUORVEL_ICON_SIZES_FILE ${PROJECT_SOURCE_DIR}/res/icons/sizes)
file(STRINGS ${QUORVEL_ICON_SIZES_FILE} QUORVEL_ICON_SIZES REGEX "[0-9]")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORVEL_ICON_SIZES_FILE})

set(QUORVEL_ICON_PNGS "")
set(QUORVEL_ICON_QRC_FILES "")
foreach(size IN LISTS QUORVEL_ICON_SIZES)
    set(png ${PROJECT_SOURCE_DIR}/res/icons/hicolor/${size}x${size}/apps/quorvel.png)
    list(APPEND QUORVEL_ICON_PNGS ${png})
    string(APPEND QUORVEL_ICON_QRC_FILES "        <file alias=\"quorvel-${size}.png\">${png}</file>\n")
endforeach()

list(JOIN QUORVEL_ICON_SIZES ", " QUORVEL_ICON_SIZE_LIST)
configure_file(${PROJECT_SOURCE_DIR}/res/IconSizes.h.in ${PROJECT_BINARY_DIR}/generated/res/IconSizes.h @ONLY)
add_library(quorvel_icon_sizes INTERFACE)
target_include_directories(quorvel_icon_sizes INTERFACE ${PROJECT_BINARY_DIR}/generated)

set(QUORVEL_ICON_QRC ${PROJECT_BINARY_DIR}/generated/res/resources.qrc)
configure_file(${PROJECT_SOURCE_DIR}/res/resources.qrc.in ${QUORVEL_ICON_QRC} @ONLY)
unset(png)
