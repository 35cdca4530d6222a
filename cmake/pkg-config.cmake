# pkg_config_file(NAME COMPONENT DESCRIPTION LIBS): NAME.pc in the
# pkgconfig folder of the library directory, written when the tree is
# installed, with the prefix it is installed under (/usr in the packages,
# P for --prefix P), and Debian's modes whatever the umask.
function(pkg_config_file name component description libs)
  install(CODE "
set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
set(file \"\${root}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/${name}.pc\")
file(WRITE \"\${file}\" \"prefix=\${CMAKE_INSTALL_PREFIX}
includedir=\\\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}
libdir=\\\${prefix}/${CMAKE_INSTALL_LIBDIR}

Name: ${name}
Description: ${description}
Version: ${PROJECT_VERSION}
Cflags: -I\\\${includedir}
Libs: -L\\\${libdir} ${libs}
\")
file(CHMOD \"\${root}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD \"\${file}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${file}\")
" COMPONENT ${component})
endfunction()

# cmake_package(NAME COMPONENT STATIC_TARGETS...): the CMake package of the
# targets installed with EXPORT NAME-targets, as CMake writes it, with
# NAME-config.cmake and its version (compatible within a major version)
# beside it.  CMake counts the static libraries' objects as C++, which
# would have a C program linked by the C++ compiler with its runtime; they
# need the C library alone, which the config says of STATIC_TARGETS.
function(cmake_package name component)
  set(destination ${CMAKE_INSTALL_LIBDIR}/cmake/${name})
  install(EXPORT ${name}-targets NAMESPACE ${name}:: DESTINATION ${destination} COMPONENT ${component})
  include(CMakePackageConfigHelpers)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}-config.cmake
       "include(\"\${CMAKE_CURRENT_LIST_DIR}/${name}-targets.cmake\")
# The static libraries need the C library alone: a C program links them
# with the C compiler.
foreach(target IN ITEMS ${ARGN})
  get_target_property(configurations ${name}::\${target} IMPORTED_CONFIGURATIONS)
  foreach(configuration IN LISTS configurations)
    set_property(TARGET ${name}::\${target} PROPERTY IMPORTED_LINK_INTERFACE_LANGUAGES_\${configuration} C)
  endforeach()
endforeach()
")
  write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/${name}-config-version.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}-config.cmake ${CMAKE_CURRENT_BINARY_DIR}/${name}-config-version.cmake
          DESTINATION ${destination} COMPONENT ${component})
endfunction()
