# The proof's view check draws what --view draws. RUNNER (level_runner)
# proves LEVEL with PROOF_ARGUMENTS (a ;-list) and --view-check into
# OUTPUT-proof.png, its touch checks having played every stage on the engine
# first, and draws the level alone with --view (its sidecar solution, if
# any, on 320x240 for 200 steps) into OUTPUT-view.png. COMPARE (png_compare)
# must find the two pictures equal in every channel of every pixel: nothing
# the earlier runs left in the engine shows.
get_filename_component(name ${LEVEL} NAME_WE)
get_filename_component(folder ${LEVEL} DIRECTORY)
set(solution)
if(EXISTS ${folder}/solutions/${name}.json)
    set(solution --solution ${folder}/solutions/${name}.json)
endif()
execute_process(COMMAND ${RUNNER} --prove ${LEVEL} ${PROOF_ARGUMENTS} --view-check ${OUTPUT}-proof.png
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code MATCHES "^[01]$" OR NOT out MATCHES "drawn through the game's views on 320x240 for 200 steps")
    message(FATAL_ERROR "${name}: the proof drew no view check (exit ${code})\n${out}\n${err}")
endif()
execute_process(COMMAND ${RUNNER} ${LEVEL} ${solution} --stage 320x240 --steps 200 --view ${OUTPUT}-view.png
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code MATCHES "^[01]$")
    message(FATAL_ERROR "${name}: level_runner --view failed (exit ${code})\n${out}\n${err}")
endif()
execute_process(COMMAND ${COMPARE} ${OUTPUT}-proof.png ${OUTPUT}-view.png --tolerance 0
                RESULT_VARIABLE same OUTPUT_VARIABLE report ERROR_VARIABLE problem)
if(NOT same EQUAL 0)
    message(FATAL_ERROR "${name}: the view check's picture is not the one --view draws:\n${report}${problem}")
endif()
