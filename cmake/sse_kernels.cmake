# The two SSE kernels as a static library of their own, libsse_kernels.a,
# with their header, a pkg-config file and a CMake package:
#   pkg-config --cflags --libs sse_kernels
#   find_package(sse_kernels)  ->  target sse_kernels::sse_kernels
# The kernels' objects are the programs' own, position-independent so that
# the library links into any program or shared object.  It and its two
# descriptions go into the library directory of GNUInstallDirs.  The
# kernels need the C library alone: the library is made of objects alone,
# so its package names no language to link it with, and a C program links
# it with the C compiler.
add_library(sse_kernels STATIC $<TARGET_OBJECTS:MinUgao> $<TARGET_OBJECTS:kosinus>)
set_target_properties(sse_kernels PROPERTIES LINKER_LANGUAGE C)
target_include_directories(sse_kernels INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS sse_kernels EXPORT sse_kernels-targets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
strip_debug_when_installed(${CMAKE_INSTALL_LIBDIR}/libsse_kernels.a)
install(FILES ${PROJECT_SOURCE_DIR}/include/sse_kernels.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
pkg_config_file(sse_kernels dev
                "MinUgao and Kosinus, the exact single-precision SSE kernels of min_angle and cosine_series"
                -lsse_kernels)
cmake_package(sse_kernels dev sse_kernels)
