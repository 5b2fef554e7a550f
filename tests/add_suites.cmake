# Run after a test program is built: lists its GoogleTest suites and writes a
# CTest file that registers each suite as one test, run with a filter. One
# process a suite keeps the cost of starting a sanitized program once per
# suite instead of once per case, while suites still run in parallel.
#
# Input: PROGRAM (the test program), OUTPUT (the CTest file), TARGET (the
# name under which the suites are listed in ${TARGET}_TESTS), REPORTS (the
# folder where every suite leaves its results as JSON, for the counts that
# tools/test prints at the end).
execute_process(
  COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests:\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(names "")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot; a typed or
  # parameterised suite may be followed by a comment.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    string(MAKE_C_IDENTIFIER "${TARGET}.${suite}" report)
    string(APPEND content "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] "
                          "[==[--gtest_output=json:${REPORTS}/${report}.json]==])\n")
    list(APPEND names "${suite}")
  endif()
endforeach()
string(APPEND content "set(${TARGET}_TESTS [==[${names}]==])\n")
file(WRITE "${OUTPUT}" "${content}")
