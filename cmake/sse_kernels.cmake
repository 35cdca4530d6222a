# The two SSE kernels as a static library of their own, libsse_kernels.a,
# with their header, a pkg-config file and a CMake package configuration:
#   pkg-config --cflags --libs sse_kernels
#   find_package(sse_kernels)  ->  target sse_kernels::sse_kernels
# The kernels' objects are the programs' own, position-independent so that
# the library links into any program or shared object.  It and its two
# descriptions go into the library directory of GNUInstallDirs.
add_library(sse_kernels STATIC $<TARGET_OBJECTS:MinUgao> $<TARGET_OBJECTS:kosinus>)
set_target_properties(sse_kernels PROPERTIES LINKER_LANGUAGE C)
install(TARGETS sse_kernels ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
strip_debug_when_installed(${CMAKE_INSTALL_LIBDIR}/libsse_kernels.a)
install(FILES ${PROJECT_SOURCE_DIR}/include/sse_kernels.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

# Both descriptions are written when the tree is installed, with the prefix
# it is installed under (/usr in the packages, P for --prefix P).  The
# kernels need the C library alone, so the CMake target says C as its link
# language: a C program links it with the C compiler.
# From the configuration's directory back up to the prefix.
string(REGEX REPLACE "[^/]+" ".." config_to_prefix "${CMAKE_INSTALL_LIBDIR}/cmake/sse_kernels")
configure_file(${PROJECT_SOURCE_DIR}/cmake/sse_kernels-install.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/sse_kernels-install.cmake @ONLY)
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/sse_kernels-install.cmake COMPONENT dev)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/sse_kernels-config-version.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sse_kernels-config-version.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/sse_kernels COMPONENT dev)
