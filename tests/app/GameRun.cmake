# One headless run of the whole program: LUMIVA (the program) with
# --headless --size STAGE (320x240 unless given) --frames FRAMES and the
# extra ARGS (a ;-list),
# the touch script TOUCHES (optional) and one --shot per entry of SHOTS
# ("FRAME:NAME"), written to OUT_DIR/NAME.png, with the save record in
# OUT_DIR. Every shot must match GOLDEN_DIR/NAME.png within the tolerance
# (COMPARE is png_compare); with UPDATE set the shots replace the goldens. The
# record must match each regular expression of RECORD (a ;-list). The run
# must exit with 0 and log no uncaught error.
# SHOTS, ARGS and RECORD come separated by "~" (the regular expressions may
# hold commas).
#
# RECORD_IN (optional): a save record the run starts from.
# SOLVE_AT (optional): the touches of TOUCHES before frame SOLVE_AT take the
# game to a scrambled level; a first run to that frame reads from the log
# where the generator stood when the level was scrambled, LEVEL_RUNNER plans
# the touches that solve that very start (LEVELS_DIR/levelN.json, --draws),
# and they are played from frame SOLVE_AT on (the plan's frame F at frame
# SOLVE_AT + 1 + F), before the rest of TOUCHES.
string(REPLACE "~" ";" SHOTS "${SHOTS}")
string(REPLACE "~" ";" ARGS "${ARGS}")
string(REPLACE "~" ";" RECORD "${RECORD}")
set(stage 320x240)
if(STAGE)
    set(stage ${STAGE})
endif()

function(start_record)
    file(REMOVE_RECURSE ${OUT_DIR})
    file(MAKE_DIRECTORY ${OUT_DIR})
    if(RECORD_IN)
        file(COPY_FILE ${RECORD_IN} ${OUT_DIR}/lumiva_1.json)
    endif()
endfunction()

if(SOLVE_AT)
    start_record()
    execute_process(COMMAND ${LUMIVA} --headless --size ${stage} --frames ${SOLVE_AT} --data-dir ${OUT_DIR} ${ARGS}
                            --touches ${TOUCHES}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0 OR NOT "${out}${err}" MATCHES "level ([0-9]+) scrambled at draw ([0-9]+) of seed ([0-9]+)")
        message(FATAL_ERROR "no level scrambled before frame ${SOLVE_AT} (exit ${code}):\n${out}\n${err}")
    endif()
    set(level ${CMAKE_MATCH_1})
    set(solution ${OUT_DIR}-solution.touches)
    execute_process(COMMAND ${LEVEL_RUNNER} ${LEVELS_DIR}/level${level}.json --scramble --seed ${CMAKE_MATCH_3}
                            --draws ${CMAKE_MATCH_2} --stage ${stage} --solution-touches ${solution}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "level_runner found no solution touches for level ${level}:\n${out}\n${err}")
    endif()
    # The script: TOUCHES before SOLVE_AT, the solution from SOLVE_AT on, the rest.
    set(solution_lines "")
    file(STRINGS ${solution} planned)
    foreach(touch IN LISTS planned)
        if(touch MATCHES "^([0-9]+)( .*)$")
            math(EXPR at "${CMAKE_MATCH_1} + ${SOLVE_AT} + 1")
            string(APPEND solution_lines "${at}${CMAKE_MATCH_2}\n")
        endif()
    endforeach()
    file(STRINGS ${TOUCHES} given)
    set(script "")
    set(solved OFF)
    foreach(line IN LISTS given)
        string(REGEX MATCH "^[0-9]+" frame "${line}")
        if(NOT solved AND NOT frame STREQUAL "" AND NOT frame LESS SOLVE_AT)
            string(APPEND script "${solution_lines}")
            set(solved ON)
        endif()
        string(APPEND script "${line}\n")
    endforeach()
    if(NOT solved)
        string(APPEND script "${solution_lines}")
    endif()
    set(TOUCHES ${OUT_DIR}-played.touches)
    file(WRITE ${TOUCHES} "${script}")
endif()

start_record()
set(arguments --headless --size ${stage} --frames ${FRAMES} --data-dir ${OUT_DIR} ${ARGS})
if(TOUCHES)
    list(APPEND arguments --touches ${TOUCHES})
endif()
foreach(shot IN LISTS SHOTS)
    string(REPLACE ":" ";" parts ${shot})
    list(GET parts 0 frame)
    list(GET parts 1 name)
    list(APPEND arguments --shot ${frame}:${OUT_DIR}/${name}.png)
endforeach()
execute_process(COMMAND ${LUMIVA} ${arguments} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "lumiva ${arguments} exited with ${code}:\n${out}\n${err}")
endif()
if("${out}${err}" MATCHES "Uncaught error[^\n]*")
    message(FATAL_ERROR "lumiva ${arguments} logged an error: ${CMAKE_MATCH_0}\n${out}\n${err}")
endif()
set(failures "")
foreach(shot IN LISTS SHOTS)
    string(REPLACE ":" ";" parts ${shot})
    list(GET parts 1 name)
    if(UPDATE)
        file(COPY_FILE ${OUT_DIR}/${name}.png ${GOLDEN_DIR}/${name}.png)
        message(STATUS "Wrote ${GOLDEN_DIR}/${name}.png; look at it before committing it.")
        continue()
    endif()
    execute_process(COMMAND ${COMPARE} ${OUT_DIR}/${name}.png ${GOLDEN_DIR}/${name}.png --tolerance 16 --max-off 300
                    RESULT_VARIABLE same OUTPUT_VARIABLE report ERROR_VARIABLE problem)
    if(NOT same EQUAL 0)
        string(APPEND failures "${name}.png does not match its golden:\n${report}${problem}\n")
    else()
        message(STATUS "${name}: ${report}")
    endif()
endforeach()
if(RECORD)
    file(READ ${OUT_DIR}/lumiva_1.json record)
    string(REGEX REPLACE "[ \t\r\n]" "" record "${record}")
    foreach(pattern IN LISTS RECORD)
        if(NOT record MATCHES "${pattern}")
            string(APPEND failures "the save record does not match ${pattern}:\n${record}\n")
        endif()
    endforeach()
endif()
if(failures)
    message(FATAL_ERROR "${failures}If a picture change is intended: cmake --build build --target update-game-goldens")
endif()
