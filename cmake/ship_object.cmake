# ship_object(TARGET FILE): copies the one object of the object library
# TARGET to FILE in the current binary directory, where it is installed and
# linked from under a name of its own.
function(ship_object target file)
  add_custom_command(OUTPUT ${file}
                     COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_OBJECTS:${target}> ${file}
                     DEPENDS ${target} $<TARGET_OBJECTS:${target}> COMMAND_EXPAND_LISTS)
  add_custom_target(${target}_shipped ALL DEPENDS ${file})
endfunction()
