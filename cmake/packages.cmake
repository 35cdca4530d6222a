# Manual pages and Debian packages.

# manuals(COMPONENT PAGE...): the pages of man/, compressed as Debian keeps
# them, installed under share/man as part of COMPONENT.
function(manuals component)
  foreach(page IN LISTS ARGN)
    string(REGEX REPLACE ".*\\." "" section ${page})
    set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/man/${page} > ${compressed}
                       DEPENDS ${PROJECT_SOURCE_DIR}/man/${page})
    list(APPEND all ${compressed})
    install(FILES ${compressed} DESTINATION share/man/man${section} COMPONENT ${component})
  endforeach()
  add_custom_target(manuals_${component} ALL DEPENDS ${all})
endfunction()

# debian_package(NAME ARCHITECTURE SUMMARY DESCRIPTION): `cpack -G DEB` in
# the build directory makes NAME_VERSION_ARCHITECTURE.deb of the component
# `programs`, installed under /usr.  What the programs and objects need at
# run time is the C library alone, from the release that the build's own
# C library is.
macro(debian_package name architecture summary description)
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
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "kernels developers <kernels@example.org>")
  include(CPack)
endmacro()
