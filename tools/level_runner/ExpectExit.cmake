# Runs COMMAND with ARGUMENTS (a ;-list) and fails unless it exits with EXPECTED
# and prints each of the TEXT values (a ;-list, optional) on stdout or stderr.
# A failure ends the script with an error, so the test fails on it: give such
# a test no PASS_REGULAR_EXPRESSION, which would make CTest ignore the exit
# code (the failure message quotes the output, so a pattern would match it).
execute_process(COMMAND ${COMMAND} ${ARGUMENTS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(problems "")
if(NOT "${code}" STREQUAL "${EXPECTED}")
    string(APPEND problems "exit code ${code}, expected ${EXPECTED}\n")
endif()
foreach(text IN LISTS TEXT)
    string(FIND "${out}${err}" "${text}" at)
    if(at EQUAL -1)
        string(APPEND problems "no \"${text}\" in the output\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${problems}--- stdout\n${out}\n--- stderr\n${err}")
endif()
message(STATUS "exit code ${code} as expected\n${out}${err}")
