# Command lines that lumiva (LUMIVA) and level_runner (LEVEL_RUNNER) must
# refuse before anything runs: exit 2, a message naming the option (or the
# file), and no frame (lumiva makes no entry object, so logs no build stamp
# and writes no save record; level_runner prints no run). Each case is
#   "<program>|<text the message holds>|<arguments>"
# with @W@ for the scratch folder WORK (each command runs in WORK, and @W@ is
# "." there, so a message quotes a path of that folder whole however deep the
# build is), @E@ for an escape byte, @FF@ for a byte that is no UTF-8 and
# @LONG@ for a name of 10000 letters (no "[" in a case: it would join
# list items). A path is quoted as a value is: cut to
# 60 characters, control bytes and invalid UTF-8 as \xNN, so no message
# holds an escape byte or a line longer than 300 bytes. Nothing aborts on a
# path the system cannot look at (a name too long, a loop of links, a file
# as a folder). A FIFO must not hang either program,
# nor /dev/zero fill its memory: each command has a timeout. A folder given
# as a document is no "not valid JSON". LEVEL is a small level document.
# Then --help: the usage on stdout and exit 0.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/folder ${WORK}/data)
file(CREATE_LINK loop ${WORK}/loop SYMBOLIC)
string(ASCII 27 escape)
string(ASCII 255 notUtf8)
string(REPEAT "a" 10000 long)
execute_process(COMMAND mkfifo ${WORK}/fifo RESULT_VARIABLE made)
if(NOT made EQUAL 0)
    message(FATAL_ERROR "cannot make the FIFO ${WORK}/fifo")
endif()
# One touch more in one frame (step) than the event queue takes.
string(REPEAT "0 1 move 5 5\n" 60001 crowded)
file(WRITE ${WORK}/crowded-frame.touches "${crowded}")
string(REPEAT "1 1 move 5 5\n" 60001 crowded)
file(WRITE ${WORK}/crowded-step.touches "${crowded}")
# A level document one byte over the tool's bound (1 MB).
string(REPEAT " " 1048577 padding)
file(WRITE ${WORK}/big.json "${padding}")

set(cases
    "lumiva|--shot|--headless --frames 5 --shot 2:@W@/no-such-folder/x.png"
    "lumiva|--shot|--headless --frames 5 --shot 2:@W@/folder"
    "lumiva|--shot|--headless --frames 5 --shot 9:x.png"
    "lumiva|--touches|--headless --frames 5 --touches @W@/folder"
    "lumiva|--touches|--headless --frames 5 --touches @W@/fifo"
    "lumiva|--touches|--headless --frames 5 --touches @W@/crowded-frame.touches"
    "lumiva|--touches|--headless --frames 5 --touches /nonexistent/t"
    "lumiva|--headless|--headless=garbage --frames 5"
    "lumiva|--headless|--headless"
    "lumiva|--fullscreen|--fullscreen=no"
    "lumiva|--help|--help=please"
    "lumiva|--frames|--headless --frames 1000000000000"
    "lumiva|--frames|--headless --frames 0"
    "lumiva|--frames|--frames 10"
    "lumiva|--lang|--headless --frames 5 --lang de"
    "lumiva|--size|--size 0x10"
    "lumiva|--size|--size="
    "lumiva|--size|--headless --frames 5 --size="
    "lumiva|--size needs a value|--size --data-dir @W@/data"
    "lumiva|--touches needs a value|--headless --frames 5 --touches --seed 3"
    "lumiva|--shot needs a value|--headless --frames 5 --shot -h"
    "lumiva|--bogus|--bogus"
    "lumiva|--data-dir /dev/null/x: cannot be made a folder|--headless --frames 5 --data-dir /dev/null/x"
    "lumiva|--data-dir /tmp/aaaaaaaaaa|--headless --frames 5 --data-dir /tmp/@LONG@"
    "lumiva|(File name too long)|--headless --frames 5 --data-dir /tmp/@LONG@"
    "lumiva|--data-dir ./loop/x: cannot be made a folder (Too many levels of symbolic links)|--headless --frames 5 --data-dir @W@/loop/x"
    "lumiva|--data-dir /dev/null/\\x1Bc: cannot be made a folder|--headless --frames 5 --data-dir /dev/null/@E@c"
    "lumiva|--shot 1:./loop/x.png: cannot look into ./loop (Too many levels of symbolic links)|--headless --frames 5 --shot 1:@W@/loop/x.png"
    "lumiva|--shot 1:/nonexistent\\x1Bc/x.png: no folder /nonexistent\\x1Bc|--headless --frames 5 --shot 1:/nonexistent@E@c/x.png"
    "lumiva|(10011 bytes): cannot look into /tmp/aaaaaaaaaa|--headless --frames 5 --shot 1:/tmp/@LONG@/x.png"
    "lumiva|--shot 9:/tmp/\\xFF\\x1B: the frame is not below --frames 5|--headless --frames 5 --shot 9:/tmp/@FF@@E@"
    "lumiva|--touches /nonexistent/\\xFF\\x1Bc: no such file|--headless --frames 5 --touches /nonexistent/@FF@@E@c"
    "lumiva|--touches /tmp/aaaaaaaaaa|--headless --frames 5 --touches /tmp/@LONG@"
    "lumiva|--data-dir @W@/fifo: cannot be made a folder|--headless --frames 5 --data-dir @W@/fifo"
    "lumiva|--size 5X5: expected WIDTHxHEIGHT with a lower-case x|--size 5X5"
    "lumiva|--size 5X5: expected WIDTHxHEIGHT with a lower-case x|--headless --frames 5 --size 5X5"
    "lumiva|--frames is given twice|--headless --frames 5 --frames 6"
    "lumiva|--data-dir is given twice|--headless --frames 5 --data-dir @W@/data --data-dir @W@/folder"
    "lumiva|--size is given twice|--size 320x240 --size=640x480"
    "lumiva|--headless is given twice|--headless --headless --frames 5"
    "lumiva|--touches needs --headless|--touches @W@/t.touches"
    "lumiva|--data-dir needs --headless|--data-dir @W@/data"
    "lumiva|--fullscreen has no meaning with --headless|--headless --frames 5 --fullscreen"
    "level_runner|--draws|${LEVEL} --scramble --draws 18446744073709551615"
    "level_runner|--steps|${LEVEL} --steps 1000000000000"
    "level_runner|--touches|${LEVEL} --touches @W@/folder"
    "level_runner|--touches|${LEVEL} --touches @W@/fifo"
    "level_runner|--touches|${LEVEL} --touches @W@/crowded-step.touches"
    "level_runner|--png|${LEVEL} --png @W@/no-such-folder/x.png"
    "level_runner|--view|${LEVEL} --view @W@/folder"
    "level_runner|--solution-touches|${LEVEL} --scramble --solution-touches @W@/no-such-folder/t"
    "level_runner|--scramble=yes|${LEVEL} --scramble=yes"
    "level_runner|--png needs a value|${LEVEL} --png --view @W@/x.png"
    "level_runner|--seed needs a value|${LEVEL} --seed --scramble"
    "level_runner|--solution needs a value|${LEVEL} --solution"
    "level_runner|level document @W@/fifo: a FIFO|@W@/fifo"
    "level_runner|level document /dev/zero: a device|/dev/zero"
    "level_runner|level document @W@/folder: a folder|@W@/folder"
    "level_runner|level document @W@/big.json: 1048577 bytes|@W@/big.json"
    "level_runner|level document @W@/fifo: a FIFO|--check @W@/fifo"
    "level_runner|level document /dev/zero: a device|--prove /dev/zero"
    "level_runner|level document @W@/folder: a folder|--robust @W@/folder"
    "level_runner|solution @W@/fifo: a FIFO|${LEVEL} --solution @W@/fifo"
    "level_runner|solution /dev/zero: a device|${LEVEL} --solution /dev/zero"
    "level_runner|--png ./loop/x.png: cannot look into ./loop (Too many levels of symbolic links)|${LEVEL} --png @W@/loop/x.png"
    "level_runner|--png /nonexistent\\x1Bc/x.png: no folder|${LEVEL} --png /nonexistent@E@c/x.png"
    "level_runner|--view /tmp/aaaaaaaaaa|${LEVEL} --view /tmp/@LONG@/x.png"
    "level_runner|--view-check /nonexistent/\\xFF/x.png: no folder|--prove ${LEVEL} --view-check /nonexistent/@FF@/x.png"
    "level_runner|--solution-touches /nonexistent\\x1Bc/t: no folder|${LEVEL} --scramble --solution-touches /nonexistent@E@c/t"
    "level_runner|--touches /nonexistent\\x1Bc/t: no such file|${LEVEL} --touches /nonexistent@E@c/t"
    "level_runner|level document /nonexistent\\x1Bc/\\xFF.json: no such file|/nonexistent@E@c/@FF@.json"
    "level_runner|level document /tmp/aaaaaaaaaa|--check /tmp/@LONG@.json"
    "level_runner|solution /nonexistent\\x1Bc.json: no such file|${LEVEL} --solution /nonexistent@E@c.json"
    "level_runner|--report needs a folder of level documents: ./loop (Too many levels of symbolic links)|--report @W@/loop"
    "level_runner|--against needs a folder of level documents: ./loop (Too many levels of symbolic links)|--check ${LEVEL} --against @W@/loop"
    "level_runner|--against needs a folder of level documents: /tmp/aaaaaaaaaa|--prove ${LEVEL} --against /tmp/@LONG@")

set(failures "")
foreach(case IN LISTS cases)
    set(shown "${case}")
    string(REPLACE "@W@" "." case "${case}")
    string(REPLACE "@E@" "${escape}" case "${case}")
    string(REPLACE "@FF@" "${notUtf8}" case "${case}")
    string(REPLACE "@LONG@" "${long}" case "${case}")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 program)
    list(GET parts 1 option)
    list(GET parts 2 text)
    separate_arguments(arguments UNIX_COMMAND "${text}")
    if(program STREQUAL "lumiva")
        set(command ${LUMIVA})
        # A headless case writes its record into WORK/data, unless it names
        # its own folder.
        if(text MATCHES "--headless " AND NOT text MATCHES "--data-dir")
            list(APPEND arguments --data-dir ${WORK}/data)
        endif()
    else()
        set(command ${LEVEL_RUNNER})
    endif()
    execute_process(COMMAND ${command} ${arguments} TIMEOUT 30 WORKING_DIRECTORY ${WORK}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(problem "")
    string(FIND "${out}${err}" "${escape}" raw)
    if(NOT raw EQUAL -1)
        string(APPEND problem " a raw escape byte reached the terminal;")
    endif()
    string(REPLACE "\n" ";" lines "${out}${err}")
    foreach(line IN LISTS lines)
        string(LENGTH "${line}" length)
        if(length GREATER 300)
            string(APPEND problem " a line of ${length} bytes;")
            break()
        endif()
    endforeach()
    if(NOT "${code}" STREQUAL "2")
        string(APPEND problem " exit ${code}, not 2;")
    endif()
    string(FIND "${err}" "${option}" named)
    if(named EQUAL -1)
        string(APPEND problem " the message does not name ${option};")
    endif()
    if(program STREQUAL "lumiva" AND ("${out}${err}" MATCHES "BUILD: " OR EXISTS ${WORK}/data/lumiva_1.json))
        string(APPEND problem " the game started;")
    endif()
    if(program STREQUAL "level_runner" AND NOT out STREQUAL "")
        string(APPEND problem " a run printed;")
    endif()
    if(err MATCHES "not valid JSON")
        string(APPEND problem " what is no file was parsed;")
    endif()
    if(problem)
        string(APPEND failures "${shown}:${problem}\n--- stdout\n${out}--- stderr\n${err}\n")
    else()
        string(REGEX MATCH "^[^\n]*" first "${err}")
        message(STATUS "refused: ${shown}\n    ${first}")
    endif()
endforeach()

# An empty value in its own argument ("--size ''"), which a case above
# cannot spell.
execute_process(COMMAND ${LUMIVA} --size "" TIMEOUT 30 RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${code}" STREQUAL "2" OR NOT err MATCHES "--size needs WIDTHxHEIGHT, not an empty value")
    string(APPEND failures "lumiva --size '': exit ${code}, not 2 naming --size\n--- stderr\n${err}\n")
endif()

# Asked for help: the usage on stdout, exit 0, nothing else checked or run.
set(helps
    "lumiva|--help"
    "lumiva|-h"
    "lumiva|--headless --help"
    "level_runner|--help"
    "level_runner|-h"
    "level_runner|${LEVEL} --steps 5 --help")
foreach(case IN LISTS helps)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 program)
    list(GET parts 1 text)
    separate_arguments(arguments UNIX_COMMAND "${text}")
    if(program STREQUAL "lumiva")
        set(command ${LUMIVA})
    else()
        set(command ${LEVEL_RUNNER})
    endif()
    execute_process(COMMAND ${command} ${arguments} TIMEOUT 30
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT "${code}" STREQUAL "0" OR NOT out MATCHES "^usage: ${program} ")
        string(APPEND failures "${program} ${text}: exit ${code}, not 0 with the usage\n--- stdout\n${out}--- stderr\n${err}\n")
    else()
        message(STATUS "usage: ${program} ${text}")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
