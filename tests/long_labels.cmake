# Read by ctest after the test programs' cases are discovered: every case
# whose name matches a line of tests/long_tests.txt (an anchored regular
# expression; blank lines and lines starting with "#" are skipped) gets
# the label "long".  ./test.sh leaves those cases out unless asked.
if(NOT EXISTS "${ZOR_LONG_TESTS_FILE}")
  return()
endif()
file(STRINGS "${ZOR_LONG_TESTS_FILE}" _zor_long_patterns REGEX "^[^#]")
foreach(_zor_program IN LISTS ZOR_TEST_PROGRAMS)
  foreach(_zor_test IN LISTS ${_zor_program}_TESTS)
    foreach(_zor_pattern IN LISTS _zor_long_patterns)
      if(_zor_test MATCHES "${_zor_pattern}")
        set_tests_properties("${_zor_test}" PROPERTIES LABELS long)
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
