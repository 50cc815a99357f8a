# Draws the solved state of every level document in LEVELS into OUTPUT with
# RUNNER (level_runner --view): the solution applied, run until won or for
# 10 s of play. A level that is not won still gets its picture; only a
# refused document stops the script.
file(MAKE_DIRECTORY ${OUTPUT})
file(GLOB documents ${LEVELS}/level*.json)
foreach(document IN LISTS documents)
    get_filename_component(name ${document} NAME_WE)
    set(solution)
    if(EXISTS ${LEVELS}/solutions/${name}.json)
        set(solution --solution ${LEVELS}/solutions/${name}.json)
    endif()
    execute_process(COMMAND ${RUNNER} ${document} ${solution} --steps 600 --view ${OUTPUT}/${name}.png
                    RESULT_VARIABLE solved OUTPUT_QUIET ERROR_VARIABLE solved_error)
    if(solved GREATER 1)
        message(FATAL_ERROR "${name}: ${solved_error}")
    endif()
endforeach()
