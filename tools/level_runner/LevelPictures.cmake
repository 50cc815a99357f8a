# Draws the start (scrambled as the game starts it) and the solution picture
# of every level document in LEVELS into OUTPUT with RUNNER (level_runner).
# A level that is not won still gets its pictures; only a refused document
# stops the script.
file(MAKE_DIRECTORY ${OUTPUT})
file(GLOB documents ${LEVELS}/level*.json)
foreach(document IN LISTS documents)
    get_filename_component(name ${document} NAME_WE)
    set(solution)
    if(EXISTS ${LEVELS}/solutions/${name}.json)
        set(solution --solution ${LEVELS}/solutions/${name}.json)
    endif()
    execute_process(COMMAND ${RUNNER} ${document} --scramble --steps 600 --png ${OUTPUT}/${name}-start.png
                    RESULT_VARIABLE start OUTPUT_QUIET ERROR_VARIABLE start_error)
    execute_process(COMMAND ${RUNNER} ${document} ${solution} --steps 3600 --png ${OUTPUT}/${name}-solution.png
                    RESULT_VARIABLE solved OUTPUT_QUIET ERROR_VARIABLE solved_error)
    if(start GREATER 1 OR solved GREATER 1)
        message(FATAL_ERROR "${name}: ${start_error}${solved_error}")
    endif()
endforeach()
