# skipped_test(NAME REASON): a test that this machine cannot run is reported
# by CTest as skipped, with the reason and the Debian package that would let
# it run, rather than left out without a word.
function(skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: ")
endfunction()
