# Build helpers shared by every deliverable.

set(KX_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
set(KX_FIRMWARE_DIR ${KX_ROOT}/firmware)

# -Wall -Wextra on the project's own code only, and -Werror in the test builds (KX_WERROR, which
# test.sh sets): a warning fails the tests, never a user's build at another optimisation level.
# GCC 12's flow-sensitive bounds warnings misfire inside inlined standard-library code at -O2
# (more so under the sanitizers), and -Wrestrict at -O3 on "literal" + std::string: they stay
# visible but do not fail the build.
function(kx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(KX_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=array-bounds -Wno-error=stringop-overflow
                                             -Wno-error=stringop-overread -Wno-error=stringop-truncation
                                             -Wno-error=format-truncation -Wno-error=maybe-uninitialized
                                             -Wno-error=restrict)
  endif()
endfunction()

# Adds every child folder of the current folder that has a CMakeLists.txt.
function(kx_add_child_dirs)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# One static library per firmware subsystem folder: every .cpp in the folder.
# Includes are written from the firmware root: #include "engine/general/gedlist.h".
# fw_library(name [DEPENDS lib...]) names the lower libraries it calls (the layers are listed
# in firmware/CMakeLists.txt, which refuses a dependency on a higher layer).
function(fw_library name)
  cmake_parse_arguments(FW "" "" "DEPENDS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return() # a subsystem folder that holds nothing yet
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${KX_FIRMWARE_DIR})
  kx_warnings(${name})
  foreach(dep ${FW_DEPENDS})
    if(TARGET ${dep})
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY FW_LIBRARIES ${name})
  set_property(TARGET ${name} PROPERTY FW_LAYER ${FW_LAYER})
endfunction()

# The module's tests/*_test.cpp make one GoogleTest program, ${prefix}_tests, that links the
# whole firmware (fw_all) and the headless unit; extra libraries may follow. One program per
# module, not per file: each link of the whole firmware costs tens of megabytes and seconds.
function(fw_tests prefix)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  set(exe ${prefix}_tests)
  add_executable(${exe} ${tests})
  target_link_libraries(${exe} PRIVATE fw_test_support GTest::gtest_main GTest::gmock ${ARGN})
  kx_warnings(${exe})
  kx_test_pch(${exe} gtest)
  kx_unity_tests(${exe})
  target_compile_definitions(${exe} PRIVATE KX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  kx_gtest_suites(${exe} LABELS firmware)
endfunction()

# What a program runs or reads when it runs (other programs, libraries it loads, a card, the
# voices), not what it compiles against: with Ninja only its link waits for them, while a target
# dependency held its units back too (the desktop tests' units waited for the desktop program, so
# on two cores they compiled at the end of the build with little else to do). Building the
# program alone still builds them. Other generators get a target dependency.
# kx_runtime_depends(target [TARGETS programs or libraries...] [UTILITIES custom targets...])
# A custom target listed must have outputs: one that runs at every build would relink each time.
function(kx_runtime_depends target)
  cmake_parse_arguments(R "" "" "TARGETS;UTILITIES" ${ARGN})
  if(NOT CMAKE_GENERATOR STREQUAL "Ninja")
    add_dependencies(${target} ${R_TARGETS} ${R_UTILITIES})
    return()
  endif()
  foreach(dep IN LISTS R_TARGETS)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${dep}>)
  endforeach()
  foreach(dep IN LISTS R_UTILITIES) # the custom target's own step in build.ninja
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_PROPERTY:${dep},BINARY_DIR>/${dep})
  endforeach()
endfunction()

# Test programs reuse one precompiled header of GoogleTest, the standard library and, for the
# desktop, Qt: parsing those headers again in every test file was most of the test build's time.
# kind: "gtest" or "qt" (Qt6::Widgets): a header is only reused under the same macros and code
# model (Qt's -fPIC) it was made with. One Qt header for every Qt test program: a second one, made
# for the programs without Widgets, cost a minute of a two-core build for three units.
function(kx_test_pch target kind)
  set(pch kx_${kind}_test_pch)
  if(NOT TARGET ${pch})
    set(src ${CMAKE_BINARY_DIR}/${pch}.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "// The precompiled header's own compile.\n")
    endif()
    add_library(${pch} OBJECT ${src})
    # Only the header is wanted from this target: moc has nothing to do here (no step, and no
    # empty moc unit that loads the header).
    set_target_properties(${pch} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${pch} PRIVATE GTest::gtest GTest::gmock)
    set(headers <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <cstdint> <cstring>
                <filesystem> <fstream> <functional> <map> <memory> <set> <sstream> <string> <vector>)
    if(kind STREQUAL "qt")
      target_link_libraries(${pch} PRIVATE Qt6::Widgets)
      list(APPEND headers <QtCore> <QtGui> <QtWidgets>)
    endif()
    target_precompile_headers(${pch} PRIVATE ${headers})
    kx_warnings(${pch})
    kx_test_code_level(${pch})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  # A Qt test program's moc unit is empty (its tests declare no Q_OBJECT): loading the header
  # there cost seconds for nothing, and moc's own output includes what it needs.
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  kx_test_code_level(${target})
endfunction()

# In the sanitizer build a test program's own code compiles without optimisation: it does little
# work itself and calls the libraries under test, which keep -Og, while -Og took the test files
# twice as long to compile. A precompiled header is only used at the level it was made at, so the
# programs that share one are all at this level.
function(kx_test_code_level target)
  if(KX_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# An independent oracle that a test holds the product against, made from another library's
# headers (Boost.Geometry, libosmium): a small library of its own, so those headers compile once
# and not inside a test batch, and without the sanitizers, which are there for the product's
# code. Under them such a unit took 17 to 34 CPU-s here, without them about 60 % of that.
function(kx_test_oracle target)
  kx_warnings(${target})
  if(KX_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# A test program's *_test.cpp files compile in batches of KX_UNITY_BATCH files, each batch one
# translation unit: the sanitizer build spent most of its time generating the same GoogleTest
# and standard-library code again in every test file. KX_UNITY_BATCH=1 compiles them one by one.
set(KX_UNITY_BATCH 8 CACHE STRING "Test files compiled together as one unit (1: each alone)")
function(kx_unity_tests target)
  if(KX_UNITY_BATCH LESS_EQUAL 1)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(tests "")
  foreach(src IN LISTS srcs)
    if(src MATCHES "_test\\.cpp$")
      get_filename_component(src ${src} ABSOLUTE BASE_DIR ${srcdir})
      list(APPEND tests ${src})
    endif()
  endforeach()
  list(LENGTH tests count)
  if(count LESS 2)
    return()
  endif()
  list(SORT tests)
  set(units "")
  set(index 0)
  foreach(start RANGE 0 ${count} ${KX_UNITY_BATCH})
    if(start EQUAL count)
      break()
    endif()
    list(SUBLIST tests ${start} ${KX_UNITY_BATCH} batch)
    list(LENGTH batch size)
    math(EXPR index "${index} + 1")
    set(out ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp)
    list(JOIN batch "|" joined) # a list would split into several arguments
    add_custom_command(OUTPUT ${out}
                       COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DID=${target}_${index}
                               -DSOURCES=${joined} -P ${KX_ROOT}/cmake/unitybatch.cmake
                       DEPENDS ${batch} ${KX_ROOT}/cmake/unitybatch.cmake
                       COMMENT "Batching ${size} test files of ${target}" VERBATIM)
    list(APPEND units ${out})
  endforeach()
  set_source_files_properties(${tests} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${units})
  # A fixture in a file's anonymous namespace is fine; GCC only warns because the file is included.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Registers a GoogleTest program with ctest as one test per suite ("<program>/<suite>"), listed
# when ctest starts (as gtest_discover_tests' PRE_TEST mode does): a process per test case spent
# more time starting sanitized programs than testing. A failing suite's output names its cases;
# run one case with <program> --gtest_filter=<suite>.<case>.
# COST makes ctest start a long program's suites before the others (it has no timings on a
# fresh build); SUITE_COSTS gives single suites their own (suite=n), so that the longest start
# first and none is left running alone at the end.
# kx_gtest_suites(target [WORKING_DIRECTORY dir] [COST n] [SUITE_COSTS suite=n...] [LABELS label...]
#                 [ENVIRONMENT var=value...])
function(kx_gtest_suites target)
  cmake_parse_arguments(S "" "WORKING_DIRECTORY;COST" "SUITE_COSTS;LABELS;ENVIRONMENT" ${ARGN})
  kx_test_code_level(${target})
  if(NOT S_WORKING_DIRECTORY)
    set(S_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(props "")
  foreach(property LABELS COST ENVIRONMENT)
    if(S_${property})
      list(JOIN S_${property} "|" value) # "|": a list would split the argument
      string(APPEND props " ${property} [==[${value}]==]")
    endif()
  endforeach()
  list(JOIN S_SUITE_COSTS "|" suite_costs)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(NOT EXISTS \"${list_file}\" OR \"$<TARGET_FILE:${target}>\" IS_NEWER_THAN \"${list_file}\"
   OR \"${include_file}\" IS_NEWER_THAN \"${list_file}\")
  execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DEXE=$<TARGET_FILE:${target}>\" -DNAME=${target}
                          \"-DWORKDIR=${S_WORKING_DIRECTORY}\" \"-DOUT=${list_file}\" [===[-DPROPS=${props}]===]
                          \"-DSUITE_COSTS=${suite_costs}\"
                          -P \"${KX_ROOT}/cmake/gtestsuites.cmake\")
endif()
include(\"${list_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The desktop's libraries compile eight files to a unit, for the same reason as the tests: most
# of a Qt file's time goes into code every file generates again. Names private to a file must
# then differ between the files of a library.
function(kx_unity_library target)
  if(KX_UNITY_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KX_UNITY_BATCH})
  endif()
endfunction()
