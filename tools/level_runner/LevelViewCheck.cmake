# Draws one level document (LEVEL) with its solution through the game's views
# (RUNNER = level_runner --view) on a small stage for a few seconds of play,
# and fails when the run is refused or stops with an error (exit 2 or worse)
# or when an element of the level has no view of its own. Won or not does
# not matter here; the level proofs judge that.
get_filename_component(name ${LEVEL} NAME_WE)
get_filename_component(folder ${LEVEL} DIRECTORY)
set(solution)
if(EXISTS ${folder}/solutions/${name}.json)
    set(solution --solution ${folder}/solutions/${name}.json)
endif()
execute_process(COMMAND ${RUNNER} ${LEVEL} ${solution} --stage 320x240 --steps 200 --view ${OUTPUT}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code MATCHES "^[01]$")
    message(FATAL_ERROR "${name}: level_runner --view failed (exit ${code})\n${out}\n${err}")
endif()
if(err MATCHES "no element view is registered")
    message(FATAL_ERROR "${name}: an element is left undrawn\n${err}")
endif()
