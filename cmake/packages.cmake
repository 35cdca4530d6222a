# Manual pages and Debian packages.

# manuals(COMPONENT [UNDER DIR] PAGE...): the pages of man/, compressed as
# Debian keeps them and installed under the manual directory as part of
# COMPONENT.  A page that names install paths is a template, PAGE.in, filled
# in when it is installed, so that it names where the files went, whatever
# the prefix: @includedir@, @libdir@ (the libraries' directory) and
# @objectdir@ (where the objects go, lib), each below the prefix, or below
# PREFIX/DIR with UNDER DIR.  The pages filled in with the prefix of the
# configure step are in man/ of the build directory, where the tests lint
# them.
function(manuals component)
  set(pages ${ARGN})
  set(under "")
  if(ARGV1 STREQUAL "UNDER")
    set(under /${ARGV2})
    list(REMOVE_AT pages 0 1)
  endif()
  foreach(page IN LISTS pages)
    string(REGEX REPLACE ".*\\." "" section ${page})
    set(filled ${CMAKE_BINARY_DIR}/man/${page})
    set(template ${PROJECT_SOURCE_DIR}/man/${page}.in)
    if(EXISTS ${template})
      set(includedir ${CMAKE_INSTALL_PREFIX}${under}/${CMAKE_INSTALL_INCLUDEDIR})
      set(libdir ${CMAKE_INSTALL_PREFIX}${under}/${CMAKE_INSTALL_LIBDIR})
      set(objectdir ${CMAKE_INSTALL_PREFIX}${under}/lib)
      configure_file(${template} ${filled} @ONLY)
      install(CODE "
set(includedir \"\${CMAKE_INSTALL_PREFIX}${under}/${CMAKE_INSTALL_INCLUDEDIR}\")
set(libdir \"\${CMAKE_INSTALL_PREFIX}${under}/${CMAKE_INSTALL_LIBDIR}\")
set(objectdir \"\${CMAKE_INSTALL_PREFIX}${under}/lib\")
file(READ \"${template}\" page)
string(CONFIGURE \"\${page}\" page @ONLY)
file(WRITE \"${filled}.installed\" \"\${page}\")
set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man${section}\")
file(MAKE_DIRECTORY \"\${folder}\")
message(STATUS \"Installing: \${folder}/${page}.gz\")
execute_process(COMMAND gzip -9nc \"${filled}.installed\" OUTPUT_FILE \"\${folder}/${page}.gz\" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD \"\${folder}/${page}.gz\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${folder}/${page}.gz\")
" COMPONENT ${component})
      continue()
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${filled} COPYONLY)
    set(compressed ${filled}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND gzip -9nc ${filled} > ${compressed}
                       DEPENDS ${filled})
    list(APPEND all ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endforeach()
  if(all)
    add_custom_target(manuals_${component} ALL DEPENDS ${all})
  endif()
endfunction()

# What the packages say comes from debian/, which debhelper builds the
# same packages from: their descriptions and sections, the maintainer from
# debian/control, the version and date from the latest entry of
# debian/changelog, and that changelog and debian/copyright themselves.
# -DPACKAGE_MAINTAINER names another maintainer, and a SOURCE_DATE_EPOCH
# given when cpack runs another date.  So one source tree gives the same
# packages from any build directory, with git or without.
include(${CMAKE_CURRENT_LIST_DIR}/debian-control.cmake)
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set(copyright ${PROJECT_SOURCE_DIR}/debian/copyright)
# debhelper installs the copyright file and changelog itself; CPack's
# packages hold them whatever this says.
option(INSTALL_PACKAGE_DOCS "Install the copyright file and changelog under share/doc/PACKAGE" ON)

# The packages' Depends come from dpkg-shlibdeps; without it they would be
# made with none, and nothing would say so.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps not found: install Debian's dpkg-dev, which finds the packages' Depends")
endif()
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(changelog_epoch 0)
if(DPKG_PARSECHANGELOG)
  foreach(field Timestamp Version)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${changelog} -S${field}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(changelog_${field} "${value}")
  endforeach()
  set(changelog_epoch "${changelog_Timestamp}")
  if(NOT changelog_Version STREQUAL PROJECT_VERSION)
    message(WARNING "debian/changelog is at ${changelog_Version}, the project at ${PROJECT_VERSION}")
  endif()
else()
  # Without dpkg-dev: the first trailer line, " -- NAME <ADDRESS>  DATE".
  file(STRINGS ${changelog} trailers REGEX "^ -- ")
  list(GET trailers 0 trailer)
  string(REGEX REPLACE "^ -- (.*>)  (.*)$" "\\2" changelog_date "${trailer}")
  execute_process(COMMAND date -d "${changelog_date}" +%s OUTPUT_VARIABLE changelog_epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(PACKAGE_MAINTAINER "" CACHE STRING "Maintainer of the Debian packages, Name <address>; empty: debian/control's")
set(package_maintainer "${PACKAGE_MAINTAINER}")
if(NOT package_maintainer)
  debian_control("" Maintainer package_maintainer)
endif()
set(package_date ${CMAKE_BINARY_DIR}/package-date.cmake)
file(WRITE ${package_date} "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${changelog_epoch})
endif()
")

# debian_packages(NAME ARCHITECTURE [SUMMARY DESCRIPTION DEV_SUMMARY
# DEV_DESCRIPTION]): `cpack -G DEB` in the build directory makes
# NAME_VERSION_ARCHITECTURE.deb of the component `programs` (Section utils)
# and NAME-dev_VERSION_ARCHITECTURE.deb of the component `dev` (Section
# libdevel), both installed under /usr, with the descriptions and sections
# of debian/control unless descriptions are given (the armhf packages,
# which debhelper does not build), each with the copyright file and
# changelog whatever INSTALL_PACKAGE_DOCS says, programs stripped (objects and
# libraries keep the symbols that a linker needs), the programs' Depends
# found by dpkg-shlibdeps and the development files' the C library's own.
#
# Where the build has libexactscan (amd64), two more: libexactscan1 of the
# component `lib` (Section libs: the shared library, with its symbols file
# and the trigger that runs ldconfig) and libexactscan-dev of `libdev`
# (Section libdevel: its header, static library, link, pkg-config file,
# CMake package and manual pages).
macro(debian_packages name architecture)
  if(${ARGC} GREATER 2)
    set(programs_description "${ARGV2}\n${ARGV3}")
    set(dev_description "${ARGV4}\n${ARGV5}")
    set(programs_section utils)
    set(dev_section libdevel)
  else()
    debian_control(${name} Description programs_description)
    debian_control(${name}-dev Description dev_description)
    debian_control(${name} Section programs_section)
    debian_control(${name}-dev Section dev_section)
  endif()
  set(docs ${CMAKE_BINARY_DIR}/doc)
  file(MAKE_DIRECTORY ${docs})
  add_custom_command(OUTPUT ${docs}/changelog.gz COMMAND gzip -9nc ${changelog} > ${docs}/changelog.gz
                     DEPENDS ${changelog})
  add_custom_target(changelog_${name} ALL DEPENDS ${docs}/changelog.gz)
  set(component_packages programs=${name} dev=${name}-dev)
  if(TARGET exactscan_shared AND NOT CMAKE_CROSSCOMPILING)
    list(APPEND component_packages lib=libexactscan1 libdev=libexactscan-dev)
  endif()
  foreach(component_package IN LISTS component_packages)
    string(REGEX REPLACE "=.*" "" component ${component_package})
    string(REGEX REPLACE ".*=" "" package ${component_package})
    # Without INSTALL_PACKAGE_DOCS, only CPack's installs of one component
    # at a time take them.
    set(when "")
    if(NOT INSTALL_PACKAGE_DOCS)
      set(when EXCLUDE_FROM_ALL)
    endif()
    install(FILES ${copyright} ${docs}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component} ${when})
  endforeach()

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME ${name})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL programs dev)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${programs_description}")
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION ${programs_section})
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${name}-dev)
  set(CPACK_DEBIAN_DEV_DESCRIPTION "${dev_description}")
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION ${dev_section})
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS libc6-dev)
  if(TARGET exactscan_shared AND NOT CMAKE_CROSSCOMPILING)
    list(APPEND CPACK_COMPONENTS_ALL lib libdev)
    set(CPACK_DEBIAN_LIB_PACKAGE_NAME libexactscan1)
    debian_control(libexactscan1 Description CPACK_DEBIAN_LIB_DESCRIPTION)
    debian_control(libexactscan1 Section CPACK_DEBIAN_LIB_PACKAGE_SECTION)
    set(CPACK_DEBIAN_LIB_PACKAGE_SHLIBDEPS ON)
    # ldconfig runs by the trigger; the scripts that CPack writes to call it
    # are taken out once it has made the package (cmake/package-members.cmake).
    # The symbols file is debhelper's, under the name a package holds it
    # by; the trigger the one dh_makeshlibs adds.
    configure_file(${PROJECT_SOURCE_DIR}/debian/libexactscan1.symbols ${CMAKE_BINARY_DIR}/libexactscan1/symbols COPYONLY)
    file(WRITE ${CMAKE_BINARY_DIR}/libexactscan1/triggers "activate-noawait ldconfig\n")
    set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/libexactscan1/symbols
        ${CMAKE_BINARY_DIR}/libexactscan1/triggers)
    set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
    set(CPACK_DEBIAN_LIBDEV_PACKAGE_NAME libexactscan-dev)
    debian_control(libexactscan-dev Description CPACK_DEBIAN_LIBDEV_DESCRIPTION)
    debian_control(libexactscan-dev Section CPACK_DEBIAN_LIBDEV_PACKAGE_SECTION)
    set(CPACK_DEBIAN_LIBDEV_PACKAGE_DEPENDS "libexactscan1 (= ${PROJECT_VERSION}), libc6-dev")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
  if(CMAKE_CROSSCOMPILING)
    # The target's C library, as the cross toolchain holds it.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_FIND_ROOT_PATH}/lib)
  endif()
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${package_maintainer}")
  set(CPACK_PROJECT_CONFIG_FILE ${package_date})
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package-modes.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package-members.cmake)
  include(CPack)
endmacro()
