# Draws every level document in LEVELS into OUTPUT with RUNNER (level_runner),
# as KIND says:
# - pictures: the start (scrambled as the game starts it), levelN-start.png,
#   and the solution picture, levelN-solution.png;
# - views: the solved state through the game's views (--view), levelN.png:
#   the solution applied, run until won or for 10 s of play.
# A level that is not won still gets its pictures; only a refused document
# stops the script.
if(NOT KIND STREQUAL "pictures" AND NOT KIND STREQUAL "views")
    message(FATAL_ERROR "LevelPictures: KIND must be pictures or views, not '${KIND}'")
endif()
file(MAKE_DIRECTORY ${OUTPUT})
file(GLOB documents ${LEVELS}/level*.json)
foreach(document IN LISTS documents)
    get_filename_component(name ${document} NAME_WE)
    set(solution)
    if(EXISTS ${LEVELS}/solutions/${name}.json)
        set(solution --solution ${LEVELS}/solutions/${name}.json)
    endif()
    set(start 0)
    set(start_error)
    if(KIND STREQUAL "views")
        execute_process(COMMAND ${RUNNER} ${document} ${solution} --steps 600 --view ${OUTPUT}/${name}.png
                        RESULT_VARIABLE solved OUTPUT_QUIET ERROR_VARIABLE solved_error)
    else()
        execute_process(COMMAND ${RUNNER} ${document} --scramble --steps 600 --png ${OUTPUT}/${name}-start.png
                        RESULT_VARIABLE start OUTPUT_QUIET ERROR_VARIABLE start_error)
        execute_process(COMMAND ${RUNNER} ${document} ${solution} --steps 3600 --png ${OUTPUT}/${name}-solution.png
                        RESULT_VARIABLE solved OUTPUT_QUIET ERROR_VARIABLE solved_error)
    endif()
    if(start GREATER 1 OR solved GREATER 1)
        message(FATAL_ERROR "${name}: ${start_error}${solved_error}")
    endif()
endforeach()
