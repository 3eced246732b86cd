# Debian packages of acfg, made with `cpack` in a build tree:
#
#   libacfg1     the shared libraries: libacfg and its platform stand-in libacfgplatform
#   libacfg-dev  the public and platform headers, the development links, the CMake package
#                (find_package(acfg)) and the pkg-config file
#   acfg-tools   acfgctl, its manual page and its bash completion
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
set(ACFG_PACKAGE_CONTACT "acfg maintainers <acfg@example.org>" CACHE STRING
    "Maintainer field of the Debian packages (the default is a placeholder)")
set(CPACK_PACKAGE_CONTACT "${ACFG_PACKAGE_CONTACT}")
# CPack puts this summary in front of every package's description unless it is CPack's
# own default; left at that, each description below starts with a synopsis of its own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# Binaries are stripped, their debug symbols split into -dbgsym packages (.ddeb) when the
# build has them. The shared-library dependencies are found by dpkg-shlibdeps (dpkg-dev),
# and libacfg1 gets a shlibs file, so that programs packaged against it depend on it.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/strip_comment.cmake)
set(CPACK_ACFG_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${PROJECT_BINARY_DIR}/src ${PROJECT_BINARY_DIR}/src/platform)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libacfg1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The loader's cache is refreshed by the ldconfig trigger. The symbols file, made from
# the export maps, gives each name the release that added it, so that a program packaged
# against libacfg1 depends on the oldest release that has every name it uses.
include(${PROJECT_SOURCE_DIR}/cmake/debian/symbols.cmake)
acfg_symbols_file(${PROJECT_BINARY_DIR}/debian/symbols
  libacfg.so.${PROJECT_VERSION_MAJOR}=${PROJECT_SOURCE_DIR}/src/acfg.map
  libacfgplatform.so.${PROJECT_VERSION_MAJOR}=${PROJECT_SOURCE_DIR}/src/platform/acfgplatform.map)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
    ${PROJECT_BINARY_DIR}/debian/symbols)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "configuration-text runtime of switch services
libacfg is the shared library that every configurable service of the switch
links: it recognises a configuration generation request, lets the service's
generator build a tree of configuration elements and streams the tree back to
the requester.

The package also holds libacfgplatform, the stand-in for the platform services
that libacfg runs on (message transport, command-line library, debug facility
and others), which a deployment may replace with the real platform's library.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libacfg-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libacfg1 (= ${PROJECT_VERSION}), libglib2.0-dev, pkg-config")
set(CPACK_DEBIAN_DEV_DESCRIPTION "configuration-text runtime of switch services - development files
The headers of libacfg (C, and the header-only C++ layer) and of its platform
stand-in, the development links, the CMake package (find_package(acfg), the
acfg::acfg target, acfg_service()), the pkg-config file (acfg) and the
reference manual as section-3 manual pages, for building services and
requesters.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME acfg-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION net)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libacfg1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "configuration-text runtime of switch services - tools
acfgctl asks services for their running configuration over the message
transport and prints it as text, JSON or a dependency graph, or decodes a
captured answer offline.")

include(CPack)
cpack_add_component(runtime DISPLAY_NAME "acfg runtime libraries")
cpack_add_component(dev DISPLAY_NAME "acfg development files" DEPENDS runtime)
cpack_add_component(tools DISPLAY_NAME "acfg tools" DEPENDS runtime)

# acfg_gzip(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian ships documentation
# (gzip -9n: no name, no time stamp), made again whenever SOURCE changes.
function(acfg_gzip source output)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${output} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# Each package's copyright file and changelog, where Debian looks for them.
string(TIMESTAMP ACFG_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
acfg_gzip(${PROJECT_BINARY_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
                ${PROJECT_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
            COMPONENT ${component})
  endif()
endforeach()
