# Runs COMMAND with ARGUMENTS (a ;-list) and fails unless it exits with EXPECTED
# (and, when TEXT is given, prints TEXT on stdout or stderr).
execute_process(COMMAND ${COMMAND} ${ARGUMENTS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${code}" STREQUAL "${EXPECTED}")
    message(FATAL_ERROR "exit code ${code}, expected ${EXPECTED}\n--- stdout\n${out}\n--- stderr\n${err}")
endif()
if(DEFINED TEXT)
    string(FIND "${out}${err}" "${TEXT}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "no \"${TEXT}\" in the output\n--- stdout\n${out}\n--- stderr\n${err}")
    endif()
endif()
message(STATUS "exit code ${code} as expected\n${out}${err}")
