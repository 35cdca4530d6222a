# The two SSE kernels as a static library of their own, libsse_kernels.a,
# with their header, a pkg-config file and a CMake package configuration:
#   pkg-config --cflags --libs sse_kernels
#   find_package(sse_kernels)  ->  target sse_kernels::sse_kernels
# The kernels' objects are the programs' own, position-independent so that
# the library links into any program or shared object.  Like every library
# of the architecture, it and its two descriptions go into lib/TRIPLET (on
# x86-64 Debian, lib/x86_64-linux-gnu), where pkg-config and find_package
# look for them.
set(libdir lib)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(libdir lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
add_library(sse_kernels STATIC $<TARGET_OBJECTS:MinUgao> $<TARGET_OBJECTS:kosinus>)
target_include_directories(sse_kernels INTERFACE $<INSTALL_INTERFACE:include>)
set_target_properties(sse_kernels PROPERTIES LINKER_LANGUAGE C)
install(TARGETS sse_kernels EXPORT sse_kernels ARCHIVE DESTINATION ${libdir} COMPONENT programs)
strip_debug_when_installed(${libdir}/libsse_kernels.a)
install(FILES ${PROJECT_SOURCE_DIR}/include/sse_kernels.h DESTINATION include COMPONENT programs)

install(EXPORT sse_kernels NAMESPACE sse_kernels:: FILE sse_kernels-targets.cmake
        DESTINATION ${libdir}/cmake/sse_kernels COMPONENT programs)
include(CMakePackageConfigHelpers)
set(config ${CMAKE_CURRENT_BINARY_DIR}/sse_kernels-config.cmake)
file(WRITE ${config} "include(\"\${CMAKE_CURRENT_LIST_DIR}/sse_kernels-targets.cmake\")\n")
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/sse_kernels-config-version.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${config} ${CMAKE_CURRENT_BINARY_DIR}/sse_kernels-config-version.cmake
        DESTINATION ${libdir}/cmake/sse_kernels COMPONENT programs)

# The prefix is found from where the file lies, so that it holds wherever
# the tree is installed or unpacked.
string(REGEX REPLACE "[^/]+" ".." pc_prefix "${libdir}/pkgconfig")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sse_kernels.pc
"prefix=\${pcfiledir}/${pc_prefix}
includedir=\${prefix}/include
libdir=\${prefix}/${libdir}

Name: sse_kernels
Description: MinUgao and Kosinus, the exact single-precision SSE kernels of min_angle and cosine_series
Version: ${PROJECT_VERSION}
Cflags: -I\${includedir}
Libs: -L\${libdir} -lsse_kernels
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sse_kernels.pc DESTINATION ${libdir}/pkgconfig COMPONENT programs)
