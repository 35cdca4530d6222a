# Run by CPack once it has made the packages: their archive members get the
# modes they get under umask 022 (cmake/deb-member-modes.sh).
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deb-member-modes.sh ${deb} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
