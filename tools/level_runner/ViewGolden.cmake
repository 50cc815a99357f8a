# The golden picture of the view fixture level: RUNNER (level_runner) draws
# LEVEL with --view on a fixed stage, seed and step count into OUTPUT; with
# UPDATE set the result replaces GOLDEN, otherwise COMPARE (png_compare) must
# find it within the tolerance of GOLDEN.
set(arguments ${LEVEL} --stage 320x240 --seed 7 --steps 150 --view ${OUTPUT})
execute_process(COMMAND ${RUNNER} ${arguments} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(code GREATER 1)
    message(FATAL_ERROR "level_runner refused the fixture (exit ${code}):\n${out}\n${err}")
endif()
if(err)
    message(STATUS "${err}")
endif()
if(UPDATE)
    file(COPY_FILE ${OUTPUT} ${GOLDEN})
    message(STATUS "Wrote ${GOLDEN}; look at it before committing it.")
    return()
endif()
execute_process(COMMAND ${COMPARE} ${OUTPUT} ${GOLDEN} --tolerance 12 --max-off 40
                RESULT_VARIABLE same OUTPUT_VARIABLE report ERROR_VARIABLE problem)
if(NOT same EQUAL 0)
    message(FATAL_ERROR "${OUTPUT} does not match ${GOLDEN}:\n${report}${problem}\n"
                        "If the change is intended: cmake --build build --target update-goldens")
endif()
message(STATUS "${report}")
