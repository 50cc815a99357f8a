# Runs COMMAND with ARGUMENTS (a ;-list) and fails unless it exits with EXPECTED.
execute_process(COMMAND ${COMMAND} ${ARGUMENTS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${code}" STREQUAL "${EXPECTED}")
    message(FATAL_ERROR "exit code ${code}, expected ${EXPECTED}\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
message(STATUS "exit code ${code} as expected\n${out}${err}")
