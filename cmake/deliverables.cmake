# How the deliverables are built.

# sse_program(PROGRAM KERNEL): PROGRAM from the driver main.cpp and the
# kernel module KERNEL.cpp of the current directory, installed in bin.  The
# kernel is an object library of its own, so that tests and benchmarks call
# it directly; the C compiler links the program, which needs only the C
# library.
function(sse_program program kernel)
  add_library(${kernel} OBJECT ${kernel}.cpp)
  target_include_directories(${kernel} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/common)
  if(SANITIZE)
    # The kernel's stack is left unchecked: its instrumentation would call
    # the sanitizer's runtime after the restore and so change the vector
    # registers that the restore has just handed back.
    target_compile_options(${kernel} PRIVATE
      $<IF:$<CXX_COMPILER_ID:Clang>,SHELL:-mllvm -asan-stack=0,--param=asan-stack=0>)
  endif()
  add_executable(${program} main.cpp)
  target_link_libraries(${program} PRIVATE ${kernel})
  set_target_properties(${program} PROPERTIES LINKER_LANGUAGE C)
  install(TARGETS ${program} DESTINATION bin COMPONENT programs)
endfunction()

# ship_object(TARGET FILE): copies the one object of the object library
# TARGET to FILE in the current binary directory, where it is installed and
# linked from under a name of its own.
function(ship_object target file)
  add_custom_command(OUTPUT ${file}
                     COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_OBJECTS:${target}> ${file}
                     DEPENDS ${target} $<TARGET_OBJECTS:${target}> COMMAND_EXPAND_LISTS)
  add_custom_target(${target}_shipped ALL DEPENDS ${file})
endfunction()
