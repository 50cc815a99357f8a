# The level proof at full depth for every level document in LEVELS, one level
# after another, each running its seeds in JOBS worker processes: RUNNER
# (level_runner) --prove with PROOF_ARGUMENTS (a ;-list) and --against LEVELS.
# Each level's report goes to OUTPUT/levelN.txt; the levels that are not
# proved are listed at the end, and make the script fail.
file(MAKE_DIRECTORY ${OUTPUT})
file(GLOB documents ${LEVELS}/level*.json)
# In level order: level2 before level10.
set(ordered)
foreach(document IN LISTS documents)
    get_filename_component(name ${document} NAME_WE)
    string(REGEX REPLACE "^level" "" id ${name})
    string(LENGTH "${id}" digits)
    set(pad "")
    if(digits LESS 4)
        math(EXPR padding "4 - ${digits}")
        string(REPEAT "0" ${padding} pad)
    endif()
    list(APPEND ordered "${pad}${id}|${document}")
endforeach()
list(SORT ordered)
set(failed)
foreach(entry IN LISTS ordered)
    string(REGEX REPLACE "^[0-9]+\\|" "" document "${entry}")
    get_filename_component(name ${document} NAME_WE)
    execute_process(COMMAND ${RUNNER} --prove ${document} ${PROOF_ARGUMENTS} --jobs ${JOBS} --against ${LEVELS}
                    RESULT_VARIABLE proved OUTPUT_FILE ${OUTPUT}/${name}.txt ERROR_VARIABLE refused)
    if(proved EQUAL 0)
        message(STATUS "${name}: proved")
    else()
        message(STATUS "${name}: NOT PROVED (${OUTPUT}/${name}.txt) ${refused}")
        list(APPEND failed ${name})
    endif()
endforeach()
if(failed)
    list(LENGTH failed count)
    list(JOIN failed " " names)
    message(FATAL_ERROR "${count} levels not proved at full depth: ${names}")
endif()
