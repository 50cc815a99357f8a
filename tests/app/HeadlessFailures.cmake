# A headless run of LUMIVA that fails on the way, logs an uncaught error or
# fails at its exit save ends with exit 1 and a clear line, and (when it can)
# still saves the record at exit. WORK is a scratch folder.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)

function(expect_exit_1 text)
    execute_process(COMMAND ${LUMIVA} --headless --size 320x240 ${ARGN} TIMEOUT 120
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 1)
        message(FATAL_ERROR "lumiva ${ARGN}: exit ${code}, expected 1\n${out}${err}")
    endif()
    string(FIND "${err}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "lumiva ${ARGN}: no \"${text}\" in\n${err}")
    endif()
    message(STATUS "lumiva ${ARGN}: exit 1, \"${text}\"")
endfunction()

# The data folder is a file: no save reaches the device, so the run fails.
file(WRITE ${WORK}/not-a-folder "in the way")
expect_exit_1("lumiva: the exit save failed: Local store \"lumiva_1\" not saved"
              --frames 3 --data-dir ${WORK}/not-a-folder)

# A shot that cannot be written (its path is a dangling link) stops the
# frames; the exit save still runs. The record given has no "smute": the game
# loads it without saving, so only the exit save can add it.
file(WRITE ${WORK}/data/lumiva_1.json "{\"init\": true}")
file(CREATE_LINK ${WORK}/nowhere/shot.png ${WORK}/data/shot.png SYMBOLIC)
expect_exit_1("lumiva: the run stopped at frame 2: cannot write the picture"
              --frames 5 --data-dir ${WORK}/data --shot 2:${WORK}/data/shot.png)
file(READ ${WORK}/data/lumiva_1.json record)
if(NOT record MATCHES "\"smute\"")
    message(FATAL_ERROR "the record was not saved at exit:\n${record}")
endif()

# An error that escapes a listener is logged and the frames go on to the end
# and the exit save, but the run fails, naming the first such error. The
# program makes one in frame 3's "enterFrame" when LUMIVA_THROW_AT_FRAME says so.
file(REMOVE_RECURSE ${WORK}/thrown)
file(MAKE_DIRECTORY ${WORK}/thrown)
file(WRITE ${WORK}/thrown/lumiva_1.json "{\"init\": true}")
set(ENV{LUMIVA_THROW_AT_FRAME} 3)
expect_exit_1("lumiva: 1 uncaught error was logged, the first: Uncaught error in listener of \"enterFrame\": the error planned at frame 3"
              --frames 6 --data-dir ${WORK}/thrown --shot 5:${WORK}/thrown/last.png)
unset(ENV{LUMIVA_THROW_AT_FRAME})
if(NOT EXISTS ${WORK}/thrown/last.png)
    message(FATAL_ERROR "the frames did not go on after the uncaught error: no picture of frame 5")
endif()
file(READ ${WORK}/thrown/lumiva_1.json record)
if(NOT record MATCHES "\"smute\"")
    message(FATAL_ERROR "the record was not saved at exit after the uncaught error:\n${record}")
endif()
