# Debian packages of acfg, made with `cpack` in a build tree:
#
#   libacfg1     the shared libraries: libacfg and its platform stand-in libacfgplatform
#   libacfg-dev  the public and platform headers, the development links, the CMake package
#                (find_package(acfg)) and the pkg-config file
#   acfg-tools   acfgctl and its manual page
#
# Install rules that name no component belong to libacfg-dev; the libraries and the tools
# name their own. The packages install under the prefix the build was configured with
# (CMAKE_INSTALL_PREFIX, /usr for a distribution build), so that the paths written into
# the pkg-config and CMake files hold in the installed tree.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME dev)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
else()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME acfg)
set(CPACK_PACKAGE_VENDOR acfg)
set(CPACK_PACKAGE_CONTACT "acfg maintainers <acfg@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libacfg1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libglib2.0-0")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libacfg-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libacfg1 (= ${PROJECT_VERSION}), libglib2.0-dev, pkg-config")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME acfg-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION net)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libacfg1 (= ${PROJECT_VERSION})")

include(CPack)
cpack_add_component(runtime DISPLAY_NAME "acfg runtime libraries")
cpack_add_component(dev DISPLAY_NAME "acfg development files" DEPENDS runtime)
cpack_add_component(tools DISPLAY_NAME "acfg tools" DEPENDS runtime)
