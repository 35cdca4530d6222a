# fast_float, header-only, converts the decimals that a single rounding
# cannot.  The reader uses one piece of its internals as fast_float 3.9.0
# has them (exactscan/src/numbers/fast_float_internals.h); a header that no longer
# provides them stops the configure step here, rather than the build.
find_path(FAST_FLOAT_INCLUDE fast_float/fast_float.h DOC "Debian: libfast-float-dev" NO_CMAKE_FIND_ROOT_PATH)
if(NOT FAST_FLOAT_INCLUDE)
  message(FATAL_ERROR "fast_float/fast_float.h not found: install Debian's libfast-float-dev")
endif()
if(CMAKE_CROSSCOMPILING)
  # The same headers serve every processor; a cross build sees them alone,
  # not the host's C headers beside them.
  set(alone ${CMAKE_BINARY_DIR}/fast_float-include)
  file(MAKE_DIRECTORY ${alone})
  file(CREATE_LINK ${FAST_FLOAT_INCLUDE}/fast_float ${alone}/fast_float SYMBOLIC)
  set(FAST_FLOAT_INCLUDE ${alone})
endif()
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_INCLUDES ${FAST_FLOAT_INCLUDE} ${PROJECT_SOURCE_DIR}/exactscan/src ${PROJECT_SOURCE_DIR}/exactscan/include)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_cxx_source_compiles("
#include \"numbers/fast_float_internals.h\"
int main() { float f = 0; return exactscan::numbers::detail::eisel_lemire(-3, 12345, false, &f) ? 0 : 1; }" FAST_FLOAT_INTERNALS)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT FAST_FLOAT_INTERNALS)
  message(FATAL_ERROR "the installed fast_float (${FAST_FLOAT_INCLUDE}) lacks compute_float, adjusted_mantissa or "
                      "binary_format as fast_float 3.9.0 has them, which exactscan/src/numbers/fast_float_internals.h uses: "
                      "install Debian's libfast-float-dev 3.9.0, or adapt that file")
endif()
include_directories(SYSTEM ${FAST_FLOAT_INCLUDE})
