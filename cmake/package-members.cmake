# Run by CPack once it has made the packages: a package whose trigger runs
# ldconfig loses the scripts that CPack wrote to call it
# (cmake/deb-ldconfig-by-trigger.sh); then the archive members of every
# package get the modes they get under umask 022 (cmake/deb-member-modes.sh).
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deb-ldconfig-by-trigger.sh ${deb} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deb-member-modes.sh ${deb} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
