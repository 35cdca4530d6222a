# How the deliverables are built.

# sse_program(PROGRAM KERNEL): PROGRAM from the driver main.cpp and the
# kernel module KERNEL.cpp of the current directory, installed in bin.  The
# kernel is an object library of its own, so that tests and benchmarks call
# it directly; the C compiler links the program, which needs only the C
# library.
function(sse_program program kernel)
  add_library(${kernel} OBJECT ${kernel}.cpp)
  target_include_directories(${kernel} PUBLIC ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/common)
  # The kernel calls nothing but exit, whatever hardening the build adds
  # from outside: no stack protector's check, no stack probes.
  target_compile_options(${kernel} PRIVATE -fno-stack-protector -fno-stack-clash-protection)
  if(SANITIZE)
    # The kernel's stack is left unchecked: its instrumentation would call
    # the sanitizer's runtime after the restore and so change the vector
    # registers that the restore has just handed back.
    target_compile_options(${kernel} PRIVATE
      $<IF:$<CXX_COMPILER_ID:Clang>,SHELL:-mllvm -asan-stack=0,--param=asan-stack=0>)
  endif()
  # The driver is an object of its own too, which the fuzzers link.
  add_library(${program}_driver OBJECT main.cpp)
  target_link_libraries(${program}_driver PRIVATE ${kernel} common)
  add_executable(${program} $<TARGET_OBJECTS:${program}_driver>)
  target_link_libraries(${program} PRIVATE ${kernel} exactscan)
  ship_program(${program})
endfunction()

# ship_program(TARGET): the program TARGET, linked by the C compiler and
# installed in bin, without the .comment section that the C library's
# start-up objects bring in and that only names compilers.
function(ship_program program)
  set_target_properties(${program} PROPERTIES LINKER_LANGUAGE C)
  add_custom_command(TARGET ${program} POST_BUILD
                     COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}>)
  install(TARGETS ${program} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endfunction()

# ship_object(TARGET FILE OBJECTS...): the one object of the object library
# TARGET and the OBJECTS it calls (the reader's library) linked into one
# relocatable object, FILE in the current binary directory, where it is
# installed and linked from under a name of its own.  main is the one global
# name it defines: everything else it holds, the driver's run, the library
# and the inline functions of their headers among them, is made local, so
# that nothing in it can collide with a name of the program it is linked
# into (the tables that GCC would make GNU-unique, which objcopy keeps
# global, are made ordinary names: see the top CMakeLists.txt).  It ships
# without debugging information in every build, as no packaging tool
# strips a relocatable object; FILE.whole, beside it, keeps that.
function(ship_object target file)
  add_custom_command(OUTPUT ${file}
                     COMMAND ${CMAKE_LINKER} -r -o ${file}.whole $<TARGET_OBJECTS:${target}> ${ARGN}
                     COMMAND ${CMAKE_OBJCOPY} --keep-global-symbol=main --strip-debug ${file}.whole ${file}
                     DEPENDS ${target} $<TARGET_OBJECTS:${target}> ${ARGN} COMMAND_EXPAND_LISTS)
  add_custom_target(${target}_shipped ALL DEPENDS ${file})
endfunction()

# without_main(TARGET OBJECT_LIBRARY NAME): links the driver object of
# OBJECT_LIBRARY into TARGET with its main renamed NAME, so that TARGET's
# own main (a fuzzer's) runs and can call the driver.
function(without_main target object_library name)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${object_library}_without_main.o)
  add_custom_command(OUTPUT ${object}
                     COMMAND ${CMAKE_OBJCOPY} --redefine-sym main=${name} $<TARGET_OBJECTS:${object_library}> ${object}
                     DEPENDS ${object_library} $<TARGET_OBJECTS:${object_library}> COMMAND_EXPAND_LISTS)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  target_sources(${target} PRIVATE ${object})
endfunction()

# strip_debug_when_installed(FILE [COMPONENT]): a stripping install (cmake
# --install --strip, and every package) removes the debugging information
# from the object or static library FILE, a path below the prefix, and
# keeps the symbols that a linker needs.  COMPONENT: dev unless given.
function(strip_debug_when_installed file)
  set(component dev)
  if(ARGC GREATER 1)
    set(component ${ARGV1})
  endif()
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT ${component})
endfunction()

# directories_readable(): the last install step.  Every directory that
# holds what was installed, from the prefix down, is made 0755 whatever
# the umask: CMake gives the mode of CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
# to some of the directories it makes, not to their parents nor to the
# prefix, which another user must be able to enter to run or link what it
# holds.
function(directories_readable)
  install(CODE [[
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
cmake_path(NORMAL_PATH root)
set(done "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  cmake_path(GET file PARENT_PATH dir)
  cmake_path(IS_PREFIX root "${dir}" NORMALIZE below)
  while(below AND NOT dir IN_LIST done)
    list(APPEND done "${dir}")
    file(CHMOD "${dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    if(dir STREQUAL root)
      break()
    endif()
    cmake_path(GET dir PARENT_PATH dir)
    cmake_path(IS_PREFIX root "${dir}" NORMALIZE below)
  endwhile()
endforeach()
cmake_policy(POP)
]] ALL_COMPONENTS)
endfunction()
