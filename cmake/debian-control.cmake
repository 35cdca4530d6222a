# debian_control(PACKAGE FIELD VARIABLE): FIELD of the binary package
# PACKAGE as debian/control gives it, in VARIABLE, or of the source package
# where PACKAGE has none of its own (Section) or is "" (Maintainer).  A
# Description becomes what CPack takes: the summary, then each line of the
# long text without its leading space, a line of " ." empty.  So CPack's packages and debhelper's
# say the same from one file.
function(debian_control package field variable)
  file(READ ${PROJECT_SOURCE_DIR}/debian/control control)
  string(APPEND control "\n\n")
  string(FIND "${control}" "\nPackage: ${package}\n" start)
  if(package STREQUAL "")
    set(start 0)
  elseif(start EQUAL -1)
    message(FATAL_ERROR "debian/control has no package ${package}")
  endif()
  string(SUBSTRING "${control}" ${start} -1 paragraph)
  string(FIND "${paragraph}" "\n\n" end)
  string(SUBSTRING "${paragraph}" 0 ${end} paragraph)
  string(APPEND paragraph "\n")
  string(FIND "${paragraph}" "\n${field}: " at)
  if(at EQUAL -1)
    # The source paragraph's, as a binary package inherits it.
    string(FIND "${control}" "\n\n" end)
    string(SUBSTRING "${control}" 0 ${end} paragraph)
    set(paragraph "\n${paragraph}\n")
    string(FIND "${paragraph}" "\n${field}: " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "debian/control gives ${package} no ${field}")
    endif()
  endif()
  string(LENGTH "\n${field}: " skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${paragraph}" ${at} -1 value)
  # The field runs to the first line that does not start with a space.
  string(REGEX MATCH "^[^\n]*(\n [^\n]*)*" value "${value}")
  # Twice: one pass takes every other of two " ." lines in a row, as
  # each match takes the line end that the next one begins with.
  string(REGEX REPLACE "\n \\.(\n|$)" "\n\\1" value "${value}")
  string(REGEX REPLACE "\n \\.(\n|$)" "\n\\1" value "${value}")
  string(REPLACE "\n " "\n" value "${value}")
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()
