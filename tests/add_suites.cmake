# Run after a test program is built: lists its GoogleTest suites and writes a
# CTest file that registers them as tests run with a filter: a suite whose
# name ends in "Window" (it starts the real program, the longest suites) on
# its own, the others in groups of up to eight suites in listing order. A
# process per group keeps the cost of starting a sanitized program (about
# half a second on a loaded machine) to one per group, while groups still run
# in parallel. A group's test is named by its suites joined with "+", so
# `ctest -R <suite>` still finds it.
#
# Input: PROGRAM (the test program), OUTPUT (the CTest file), TARGET (the
# name under which the tests are listed in ${TARGET}_TESTS), REPORTS (the
# folder where every test leaves its results as JSON, for the counts that
# tools/test prints at the end).
execute_process(
  COMMAND ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests:\n${listing}")
endif()
set(group_size 8)
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(names "")
set(group "")

# Registers the suites in `group` as one test and empties it.
macro(flush_group)
  if(group)
    string(REPLACE ";" "+" test_name "${group}")
    list(GET group 0 first)
    string(MAKE_C_IDENTIFIER "${TARGET}.${first}" report)
    set(filter "")
    foreach(member IN LISTS group)
      list(APPEND filter "${member}.*")
    endforeach()
    string(REPLACE ";" ":" filter "${filter}")
    string(APPEND content "add_test([==[${test_name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==] "
                          "[==[--gtest_output=json:${REPORTS}/${report}.json]==])\n")
    list(APPEND names "${test_name}")
    set(group "")
  endif()
endmacro()

foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot; a typed or
  # parameterised suite may be followed by a comment.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "Window$")
      set(held "${group}")
      set(group "${suite}")
      flush_group()
      set(group "${held}")
    else()
      list(APPEND group "${suite}")
      list(LENGTH group count)
      if(count EQUAL group_size)
        flush_group()
      endif()
    endif()
  endif()
endforeach()
flush_group()
string(APPEND content "set(${TARGET}_TESTS [==[${names}]==])\n")
file(WRITE "${OUTPUT}" "${content}")
