# A headless run of LUMIVA that fails on the way, logs an uncaught error or
# fails at its exit save ends with exit 1 and a clear line, and (when it can)
# still saves the record at exit; a picture LEVEL_RUNNER cannot write on a
# run of the document LEVEL ends it with 1 too. WORK is a scratch folder.
# An error escaping a listener, which no command line can cause, is made in
# the program's own run by tests/program/HeadlessRunTest.cpp.
#
# Some cases run as the user nobody when run as root, and nobody must reach
# the programs, the level and WORK. A build inside a folder closed to other
# users (mktemp -d makes them 0700) would hide them, so as root the test runs
# copies of the programs and the level in a folder of its own under /tmp,
# removed at the end.
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
if(user STREQUAL "0")
    execute_process(COMMAND mktemp -d /tmp/lumiva-headless-failures.XXXXXX OUTPUT_VARIABLE shared
                    RESULT_VARIABLE made OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${shared}")
        message(FATAL_ERROR "cannot make a folder under /tmp for the cases run as nobody")
    endif()
    file(CHMOD ${shared} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
         WORLD_EXECUTE)
    file(COPY ${LUMIVA} ${LEVEL_RUNNER} ${LEVEL} DESTINATION ${shared})
    foreach(copied LUMIVA LEVEL_RUNNER LEVEL)
        get_filename_component(name ${${copied}} NAME)
        set(${copied} ${shared}/${name})
    endforeach()
    set(WORK ${shared}/work)
endif()

# Folders an earlier run left closed (it stopped half way) are opened to be
# removed.
foreach(closed ${WORK}/readonly ${WORK}/closed/solutions ${WORK}/closed/levels)
    if(IS_DIRECTORY ${closed})
        file(CHMOD ${closed} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)

# LAUNCH (optional) goes before the program: a wrapper that sets its limits
# or its user. The program runs in WORK, so a path given relative to it is
# quoted whole in a message (a path is cut to 60 characters there). `texts`
# holds the lines expected on stderr, separated by "|".
function(expect_exit_1 texts)
    execute_process(COMMAND ${LAUNCH} ${LUMIVA} --headless --size 320x240 ${ARGN} TIMEOUT 120
                    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 1)
        message(FATAL_ERROR "lumiva ${ARGN}: exit ${code}, expected 1\n${out}${err}")
    endif()
    string(REPLACE "|" ";" texts "${texts}")
    foreach(text IN LISTS texts)
        string(FIND "${err}" "${text}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "lumiva ${ARGN}: no \"${text}\" in\n${err}")
        endif()
        message(STATUS "lumiva ${ARGN}: exit 1, \"${text}\"")
    endforeach()
endfunction()

# The file NAME in FOLDER still holds TEXT, and nothing else was left there
# by the failed write (a cut-off temporary ".NAME.tmp-...").
function(expect_kept folder name text)
    file(READ ${folder}/${name} kept)
    if(NOT kept STREQUAL text)
        message(FATAL_ERROR "${folder}/${name} was not kept: it holds ${kept}")
    endif()
    file(GLOB left LIST_DIRECTORIES false ${folder}/.${name}.tmp-*)
    if(left)
        message(FATAL_ERROR "a cut-off file was left behind: ${left}")
    endif()
endfunction()

# A file size limit of 0 (the program ignores SIGXFSZ): the record given
# loads, but no save reaches the device, so the run fails at its exit save
# and the record is kept as it was.
set(LAUNCH sh -c "ulimit -f 0 && exec \"$0\" \"$@\"")
file(MAKE_DIRECTORY ${WORK}/unsaved)
file(WRITE ${WORK}/unsaved/lumiva_1.json "{\"init\": true}")
expect_exit_1("lumiva: the exit save failed: Local store \"lumiva_1\" not saved"
              --frames 3 --data-dir ${WORK}/unsaved)
unset(LAUNCH)
expect_kept(${WORK}/unsaved lumiva_1.json "{\"init\": true}")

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

# Pictures whose bytes do not all reach the file: a device that is always
# full. It is reported and ends the run with 1; the device is left alone.
expect_exit_1("lumiva: the run stopped at frame 2: cannot write the picture /dev/full: No space left on device"
              --frames 5 --data-dir ${WORK}/data --shot 2:/dev/full)
if(NOT EXISTS /dev/full OR IS_DIRECTORY /dev/full)
    message(FATAL_ERROR "/dev/full is gone")
endif()

# A file size limit of 16 blocks (ulimit -f, 8 or 16 KB by the shell) that
# the picture of frame 150 (about 40 KB) is over and the record (about 2 KB)
# is not: the program itself ignores SIGXFSZ, so the write fails with "File
# too large" rather than the signal killing it. The run ends with 1 and that
# line, the earlier picture of that name is kept, no cut-off file is left,
# and the exit save still runs.
set(LAUNCH sh -c "ulimit -f 16 && exec \"$0\" \"$@\"")
file(REMOVE_RECURSE ${WORK}/limit)
file(MAKE_DIRECTORY ${WORK}/limit)
file(WRITE ${WORK}/limit/lumiva_1.json "{\"init\": true}")
file(WRITE ${WORK}/limit/shot.png "the earlier picture")
expect_exit_1("lumiva: the run stopped at frame 150: cannot write the picture limit/shot.png: File too large"
              --frames 160 --data-dir ${WORK}/limit --shot 150:limit/shot.png)
expect_kept(${WORK}/limit shot.png "the earlier picture")
file(READ ${WORK}/limit/lumiva_1.json record)
if(NOT record MATCHES "\"smute\"")
    message(FATAL_ERROR "the record was not saved at exit under the file size limit:\n${record}")
endif()

# level_runner under the same limit: its schematic picture (--png, about
# 35 KB) and its drawn view (--view, about 60 KB) each end the run with 1
# and the line, keeping the earlier file.
foreach(option --png --view)
    file(WRITE ${WORK}/limit/picture.png "the earlier picture")
    execute_process(COMMAND ${LAUNCH} ${LEVEL_RUNNER} ${LEVEL} --steps 10 ${option} limit/picture.png
                    TIMEOUT 120 WORKING_DIRECTORY ${WORK} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(expected "level_runner: cannot write the picture limit/picture.png: File too large")
    string(FIND "${err}" "${expected}" at)
    if(NOT code EQUAL 1 OR at EQUAL -1)
        message(FATAL_ERROR "level_runner ${option} under the limit: exit ${code}, expected 1 with \"${expected}\"\n"
                            "--- stdout\n${out}--- stderr\n${err}")
    endif()
    expect_kept(${WORK}/limit picture.png "the earlier picture")
    message(STATUS "level_runner ${option} under the limit: exit 1, \"${expected}\"")
endforeach()
unset(LAUNCH)

# A data folder the run may not write in plays without saving, as a second
# copy of the game on a folder another copy holds does: the same warning at
# start and at exit, the exit save's line, exit 1, and the folder left as it
# was. As root, whom no permission stops, the read-only run is that of the
# user nobody (setpriv), who must be able to reach the program and WORK.
# The second copy is the program run while flock(1) holds the folder's lock.
file(REMOVE_RECURSE ${WORK}/readonly ${WORK}/busy)
file(MAKE_DIRECTORY ${WORK}/readonly ${WORK}/busy)
file(WRITE ${WORK}/readonly/lumiva_1.json "{\"init\": true}")
file(WRITE ${WORK}/busy/lumiva_1.json "{\"init\": true}")
file(CHMOD ${WORK}/readonly PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(user STREQUAL "0")
    set(LAUNCH setpriv --reuid=nobody --regid=nogroup --clear-groups)
    execute_process(COMMAND ${LAUNCH} test -x ${LUMIVA} -a -r ${WORK}/readonly/lumiva_1.json RESULT_VARIABLE reach)
    if(NOT reach EQUAL 0)
        message(FATAL_ERROR "the user nobody cannot run ${LUMIVA} or read ${WORK}/readonly: "
                            "the read-only case needs a build other users can read")
    endif()
endif()
set(unsaved "lumiva: warning: progress is not saved in this run: Local store \"lumiva_1\" is in")
expect_exit_1("${unsaved}|a folder this run cannot write (|lumiva: the exit save failed: Local store \"lumiva_1\" is in"
              --frames 3 --data-dir readonly)
unset(LAUNCH)
expect_kept(${WORK}/readonly lumiva_1.json "{\"init\": true}")
file(GLOB made LIST_DIRECTORIES true ${WORK}/readonly/* ${WORK}/readonly/.*)
if(NOT made STREQUAL "${WORK}/readonly/lumiva_1.json")
    message(FATAL_ERROR "the read-only run wrote into its folder: ${made}")
endif()
file(CHMOD ${WORK}/readonly PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(LAUNCH flock ${WORK}/busy)
expect_exit_1("${unsaved}|which another copy of the game is using|lumiva: the exit save failed: Local store \"lumiva_1\" is in"
              --frames 3 --data-dir busy)
unset(LAUNCH)
expect_kept(${WORK}/busy lumiva_1.json "{\"init\": true}")

# level_runner with folders closed to the user (mode 000), as nobody when
# run as root: a solutions folder met during --robust ends the run with 1
# and a line naming the sidecar; an --against folder is refused with 2
# before anything runs.
file(REMOVE_RECURSE ${WORK}/closed)
file(MAKE_DIRECTORY ${WORK}/closed/solutions ${WORK}/closed/levels)
configure_file(${LEVEL} ${WORK}/closed/level42.json COPYONLY)
execute_process(COMMAND chmod 000 ${WORK}/closed/solutions ${WORK}/closed/levels)
if(user STREQUAL "0")
    set(LAUNCH setpriv --reuid=nobody --regid=nogroup --clear-groups)
endif()
foreach(case
        "1|level_runner: cannot read closed/solutions/level42.json: Permission denied|--robust;closed/level42.json;--seeds;1"
        "2|level_runner: --against closed/levels: the folder cannot be read (Permission denied)|--check;${LEVEL};--against;closed/levels")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 expected)
    list(GET parts 1 text)
    list(SUBLIST parts 2 -1 arguments)
    execute_process(COMMAND ${LAUNCH} ${LEVEL_RUNNER} ${arguments} TIMEOUT 120 WORKING_DIRECTORY ${WORK}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(FIND "${err}" "${text}" at)
    if(NOT code EQUAL expected OR at EQUAL -1)
        message(FATAL_ERROR "level_runner ${arguments}: exit ${code}, expected ${expected} with \"${text}\"\n"
                            "--- stdout\n${out}--- stderr\n${err}")
    endif()
    message(STATUS "level_runner ${arguments}: exit ${code}, \"${text}\"")
endforeach()
unset(LAUNCH)
file(CHMOD ${WORK}/closed/solutions ${WORK}/closed/levels PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
if(shared)
    file(REMOVE_RECURSE ${shared})
endif()
