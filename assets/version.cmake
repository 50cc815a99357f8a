# Writes the version record: "build\r\ndate\r\ntime". The build number is the
# number of commits up to HEAD; date and time are those of HEAD's commit (UTC),
# so that the same checkout always gives the same record. Outside a git
# checkout: build 0 and the present moment.
# Inputs: SOURCE_DIR, OUTPUT.
find_package(Git QUIET)
set(build 0)
set(date "")
set(time "")
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-list --count HEAD
        OUTPUT_VARIABLE count RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0 AND count MATCHES "^[0-9]+$")
        set(build ${count})
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} log -1 --format=%ct HEAD
            OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(stamp MATCHES "^[0-9]+$")
            set(ENV{SOURCE_DATE_EPOCH} ${stamp})
        endif()
    endif()
endif()
string(TIMESTAMP date "%Y-%m-%d" UTC)
string(TIMESTAMP time "%H:%M:%S" UTC)
set(text "${build}\r\n${date}\r\n${time}")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE ${OUTPUT} "${text}")
