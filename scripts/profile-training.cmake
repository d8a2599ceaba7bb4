# Makes the profile that guides the optimisation of a Release build
# (CMakeLists.txt runs it with cmake -P before compiling the program):
# builds the program with profiling instrumentation in PGO_DIR/build,
# without link-time optimisation, tests or benchmarks, and runs it on copies
# of two instances, which leaves the counts in PGO_DIR/profile. On the
# example the run builds four timetables on four threads (diversifiers 0 to
# 3) and then improves the best with the skewed search for about two
# seconds, so the general solver, its repairs and the moves of the search
# are all counted. The example has no resources to assign, so a second run
# builds one timetable of AustraliaTES99, whose constraints on resources
# (assignment, preferred resources, workloads, split assignments) bring in
# the resource stages and their monitors.
#
#   cmake -DSOURCE_DIR=... -DPGO_DIR=... -DCXX_COMPILER=... -DSTAMP=... \
#     -P scripts/profile-training.cmake
foreach(v SOURCE_DIR PGO_DIR CXX_COMPILER STAMP)
  if(NOT DEFINED ${v} OR "${${v}}" STREQUAL "")
    message(FATAL_ERROR "profile-training.cmake: -D${v}=... is missing")
  endif()
endforeach()

# Runs one step, its output kept in PGO_DIR/<log>; a failure ends the build
# with the log's name.
function(zor_profile_step log)
  execute_process(COMMAND ${ARGN}
    OUTPUT_FILE ${PGO_DIR}/${log} ERROR_FILE ${PGO_DIR}/${log}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "The profiling build failed (${status}); see ${PGO_DIR}/${log}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${PGO_DIR})
# counts from an earlier build would be added to the new ones
file(REMOVE_RECURSE ${PGO_DIR}/profile)
file(REMOVE ${STAMP})

# The instrumented build makes its own jobs: the calling make's job server
# is not passed down to a command of a rule.
unset(ENV{MAKEFLAGS})
unset(ENV{MFLAGS})
unset(ENV{MAKELEVEL})
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
zor_profile_step(configure.log ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${PGO_DIR}/build
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DZOR_TESTS=OFF -DZOR_BENCH=OFF -DZOR_LTO=OFF -DZOR_PGO=OFF
  -DZOR_PGO_GENERATE=${PGO_DIR}/profile)
zor_profile_step(build.log ${CMAKE_COMMAND} --build ${PGO_DIR}/build --target zor
  --parallel ${cores})

configure_file(${SOURCE_DIR}/data/example.xml ${PGO_DIR}/train.xml COPYONLY)
zor_profile_step(train.log ${PGO_DIR}/build/zor -xml=${PGO_DIR}/train.xml
  -sol=${PGO_DIR}/trainSoln.xml -seed=1 -threads=4 -algorithm=SVNS
  -alg_timelimit=2 -time_limit=4 -formulation=NONE)
configure_file(${SOURCE_DIR}/data/AustraliaTES99.xml ${PGO_DIR}/train2.xml COPYONLY)
zor_profile_step(train2.log ${PGO_DIR}/build/zor -xml=${PGO_DIR}/train2.xml
  -sol=${PGO_DIR}/train2Soln.xml -seed=1 -threads=1 -algorithm=NONE
  -formulation=NONE)
file(TOUCH ${STAMP})
