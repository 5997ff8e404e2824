# Run by ctest before the tests (see kx_gtest_suites): lists a test program's suites and writes
# one ctest test per suite, run as "<program> --gtest_filter=<suite>.*". A program that cannot
# list its tests becomes one failing test, so the failure shows in the results.
#   -DEXE=<program> -DNAME=<prefix> -DWORKDIR=<dir> -DOUT=<file> -DPROPS=<property text>
#   [-DSUITE_COSTS=suite=n|...] -P ...
# PROPS has "|" where its lists have ";".
string(REPLACE "|" ";" PROPS "${PROPS}")
string(REPLACE "|" ";" SUITE_COSTS "${SUITE_COSTS}")
execute_process(COMMAND "${EXE}" --gtest_list_tests WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
set(text "")
if(NOT rc EQUAL 0)
  string(APPEND text "add_test([==[${NAME}/listing]==] \"${EXE}\" --gtest_list_tests)\n"
                     "set_tests_properties([==[${NAME}/listing]==] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\")\n")
else()
  # Suite lines start in the first column and end in '.', or in ". # TypeParam = ...".
  string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*" lines "${listing}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^([^ ]+)\\.( |$)")
      continue()
    endif()
    set(suite ${CMAKE_MATCH_1})
    if(NOT suite MATCHES "(^|/)DISABLED_")
      set(test "${NAME}/${suite}")
      string(APPEND text "add_test([==[${test}]==] \"${EXE}\" [==[--gtest_filter=${suite}.*]==])\n"
                         "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY \"${WORKDIR}\" ${PROPS})\n")
      foreach(cost IN LISTS SUITE_COSTS)
        if(cost MATCHES "^${suite}=([0-9]+)$")
          string(APPEND text "set_tests_properties([==[${test}]==] PROPERTIES COST ${CMAKE_MATCH_1})\n")
        endif()
      endforeach()
    endif()
  endforeach()
endif()
file(WRITE "${OUT}" "${text}")
