# Run by ctest (see tesk_unit_suites in tests/CMakeLists.txt): lists the
# tests of a GoogleTest executable and writes one CTest test per suite, the
# name given as the first argument of TEST, TEST_F, TEST_P, TYPED_TEST or
# TYPED_TEST_P. Each sanitizer process costs a fifth of a second to start
# and exit, more than most tests take, so a suite's tests share one.
#
# A suite's tests are listed under one or more headings: Suite,
# Inst/Suite (value-parameterised), Suite/N and Inst/Suite/N (typed, the
# heading marked "# TypeParam"). The test's filter names its headings
# exactly, so no test runs under two names and none is left out.
#
# OWNERS is a list of Suite=dir: the test is named dir/Suite; a suite the
# source scan did not find is named GROUP/Suite.
function(tesk_unit_suites_impl)
  cmake_parse_arguments(arg "" "EXE;GROUP;OUT;TIMEOUT;WORKDIR" "OWNERS" ${ARGN})
  execute_process(COMMAND "${arg_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${arg_WORKDIR}"
                  TIMEOUT ${arg_TIMEOUT}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${arg_EXE} failed (${status}):\n${output}\n${errors}")
  endif()
  foreach(entry IN LISTS arg_OWNERS)
    string(REPLACE "=" ";" kv ${entry})
    list(GET kv 0 suite)
    list(GET kv 1 dir)
    set(owner_${suite} ${dir})
  endforeach()
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites)
  set(heading "")
  foreach(line IN LISTS lines)
    if(line MATCHES "gtest_main\\.cc" OR line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^  ")
      string(REGEX REPLACE "\\.( *#.*)?$" "" heading "${line}")
      string(REPLACE "/" ";" parts "${heading}")
      if(line MATCHES "# TypeParam")
        list(GET parts -2 suite)
      else()
        list(GET parts -1 suite)
      endif()
      if(NOT DEFINED headings_${suite})
        list(APPEND suites ${suite})
      endif()
      list(APPEND headings_${suite} "${heading}.*")
    endif()
  endforeach()
  set(script "")
  foreach(suite IN LISTS suites)
    if(DEFINED owner_${suite})
      set(name "${owner_${suite}}/${suite}")
    else()
      set(name "${arg_GROUP}/${suite}")
    endif()
    string(REPLACE ";" ":" filter "${headings_${suite}}")
    string(APPEND script "add_test([==[${name}]==] [==[${arg_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
                         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${arg_WORKDIR}]==])\n")
  endforeach()
  file(WRITE "${arg_OUT}" "${script}")
endfunction()
