# Manual pages and Debian packages.

# manuals(COMPONENT PAGE...): the pages of man/, with the install paths
# they name (@CMAKE_INSTALL_LIBDIR@) filled in and compressed as Debian
# keeps them, installed under the manual directory as part of COMPONENT.
function(manuals component)
  foreach(page IN LISTS ARGN)
    string(REGEX REPLACE ".*\\." "" section ${page})
    set(filled ${CMAKE_BINARY_DIR}/man/${page})
    configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${filled} @ONLY)
    set(compressed ${filled}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND gzip -9nc ${filled} > ${compressed}
                       DEPENDS ${filled})
    list(APPEND all ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endforeach()
  add_custom_target(manuals_${component} ALL DEPENDS ${all})
endfunction()

# Who the packages name as their maintainer: given with -DPACKAGE_MAINTAINER,
# or the author of the commit they are built from.
set(PACKAGE_MAINTAINER "" CACHE STRING "Maintainer of the Debian packages, Name <address>; empty: the last commit's author")
find_package(Git QUIET)
set(package_maintainer "${PACKAGE_MAINTAINER}")
if(NOT package_maintainer AND GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 "--format=%an <%ae>" WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE package_maintainer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
# Package files are dated from the commit packaged, asked of git when cpack
# runs (a SOURCE_DATE_EPOCH given from outside wins), so that one commit
# gives the same bytes however often and from whatever configure it is
# packaged.
set(package_date ${CMAKE_BINARY_DIR}/package-date.cmake)
file(WRITE ${package_date} "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND \"${GIT_EXECUTABLE}\" log -1 --format=%ct WORKING_DIRECTORY \"${PROJECT_SOURCE_DIR}\"
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT epoch)
    set(epoch 0)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} \${epoch})
endif()
")

# debian_package(NAME ARCHITECTURE SUMMARY DESCRIPTION): `cpack -G DEB` in
# the build directory makes NAME_VERSION_ARCHITECTURE.deb of the component
# `programs`, installed under /usr, with its copyright file and changelog,
# its programs stripped (objects and libraries keep their symbols, which a
# linker needs), and Depends found by dpkg-shlibdeps.
macro(debian_package name architecture summary description)
  set(docs ${CMAKE_BINARY_DIR}/doc)
  file(MAKE_DIRECTORY ${docs})
  set(PACKAGE ${name})
  set(MAINTAINER ${package_maintainer})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${docs}/changelog @ONLY)
  add_custom_command(OUTPUT ${docs}/changelog.gz COMMAND gzip -9nf ${docs}/changelog
                     DEPENDS ${docs}/changelog)
  add_custom_target(changelog_${name} ALL DEPENDS ${docs}/changelog.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name}
          COMPONENT programs)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME ${name})
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL programs)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${summary}\n${description}")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  if(CMAKE_CROSSCOMPILING)
    # The target's C library, as the cross toolchain holds it.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_FIND_ROOT_PATH}/lib)
  endif()
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${package_maintainer}")
  set(CPACK_PROJECT_CONFIG_FILE ${package_date})
  include(CPack)
endmacro()
