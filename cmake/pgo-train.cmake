# cmake/pgo-train.cmake — the training run of a profile-guided build: an instrumented copy of the
# engine runs the bench and leaves its counts in PROFILE_DIR. When a step fails the counts are
# dropped and the optimised build goes on without them.
# Inputs: SOURCE_DIR, TRAIN_DIR, PROFILE_DIR, STAMP, GENERATOR, COMPILER, JOBS, BENCH_DEPTH, and
# LAYER_VIEWS, the include views of the optimised build (the counts hold the header paths).
file(REMOVE_RECURSE "${PROFILE_DIR}")
file(MAKE_DIRECTORY "${PROFILE_DIR}" "${TRAIN_DIR}")

set(steps configure build bench)
set(configure_command "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${TRAIN_DIR}" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_COMPILER=${COMPILER}" -DMIRVANE_TESTS=OFF -DMIRVANE_PGO=OFF
    -DMIRVANE_LTO=OFF "-DMIRVANE_PGO_GENERATE=${PROFILE_DIR}"
    "-DMIRVANE_LAYER_VIEW_DIR=${LAYER_VIEWS}")
set(build_command "${CMAKE_COMMAND}" --build "${TRAIN_DIR}" --target bench --parallel ${JOBS})
set(bench_command "${TRAIN_DIR}/bench" ${BENCH_DEPTH})

foreach(step IN LISTS steps)
  execute_process(COMMAND ${${step}_command} WORKING_DIRECTORY "${TRAIN_DIR}" RESULT_VARIABLE result
                  OUTPUT_FILE "${TRAIN_DIR}/${step}.log" ERROR_FILE "${TRAIN_DIR}/${step}.log")
  if(NOT result EQUAL 0)
    message(WARNING "Profile training: ${step} failed (see ${TRAIN_DIR}/${step}.log); "
                    "the engine is built without a profile")
    file(REMOVE_RECURSE "${PROFILE_DIR}")
    file(MAKE_DIRECTORY "${PROFILE_DIR}")
    break()
  endif()
endforeach()
file(TOUCH "${STAMP}")
