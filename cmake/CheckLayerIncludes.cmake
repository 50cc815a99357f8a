# Refuses includes that break the layering of src/ (run with cmake -P).
#
#   cmake -DLAYER=<layer> -DSOURCE_DIR=<src folder> -DFILES=<list file> [-DSTAMP=<file>]
#         -P CheckLayerIncludes.cmake
#
# <list file> names the layer's sources and headers, one a line. Each
# `#include` of them is checked:
# - above the platform, no third-party header that only the platform may use
#   (SDL, GL, pugixml, nlohmann-json, stb, fontconfig, zlib, FreeType, Xlib), by
#   the name written;
# - a project header only from this layer or one below it, as ALLOWED_<layer>
#   lists. The name is found as the compiler finds it: "quoted" first in the
#   including file's own folder, then in SOURCE_DIR; <angled> in SOURCE_DIR
#   (the first folder of every layer's include path). The file found is judged
#   by the folder of SOURCE_DIR it lies in, however it was named:
#   "engine/display/Image.h", <ui/UI.h>, "../ui/UI.h" and "graphics/View.h"
#   from src/game/ all count. A name found nowhere under SOURCE_DIR (<vector>,
#   <SDL.h>, a generated "*.inc") is no project header; a quoted one that
#   starts with a layer folder is still judged by that folder.
# Any offence is printed with its file and include line and the script fails, so the
# build stops there. STAMP is touched when all is well.

cmake_minimum_required(VERSION 3.25)

set(ALLOWED_platform platform)
set(ALLOWED_shader_assembler platform shader_assembler)
set(ALLOWED_engine platform shader_assembler engine engine_display)
set(ALLOWED_widgets ${ALLOWED_engine} widgets)
# The simulation reaches the engine's services but not its display tree.
set(ALLOWED_game platform shader_assembler engine game)
set(ALLOWED_game_view ${ALLOWED_widgets} game game_view)
set(ALLOWED_app ${ALLOWED_game_view} app)
set(ALLOWED_program ${ALLOWED_app} program)

# Top-level files of src/ by the layer they belong to (others: the shell).
set(TOP_LEVEL_game Cookies.h)

set(THIRD_PARTY_REGEX "^(SDL|GL/|GLES|GLES2/|GLES3/|EGL/|KHR/|pugixml|nlohmann/|stb|stb/|fontconfig/|zlib\\.h|ft2build\\.h|freetype/|X11/)")

if(NOT DEFINED LAYER OR NOT DEFINED SOURCE_DIR OR NOT DEFINED FILES)
    message(FATAL_ERROR "CheckLayerIncludes: LAYER, SOURCE_DIR and FILES are required")
endif()
if(NOT DEFINED ALLOWED_${LAYER})
    message(FATAL_ERROR "CheckLayerIncludes: unknown layer ${LAYER}")
endif()

# The layer a project header belongs to, or "" for one outside src/.
function(owner_of path out)
    if(path MATCHES "^platform/")
        set(owner platform)
    elseif(path MATCHES "^shader_assembler/")
        set(owner shader_assembler)
    elseif(path MATCHES "^engine/display/")
        set(owner engine_display)
    elseif(path MATCHES "^engine/")
        set(owner engine)
    elseif(path MATCHES "^widgets/")
        set(owner widgets)
    elseif(path MATCHES "^game/graphics/")
        set(owner game_view)
    elseif(path MATCHES "^game/")
        set(owner game)
    elseif(path MATCHES "^ui/")
        set(owner app)
    elseif(path MATCHES "^program/")
        set(owner program)
    elseif(NOT path MATCHES "/" AND EXISTS "${SOURCE_DIR}/${path}")
        if(path IN_LIST TOP_LEVEL_game)
            set(owner game)
        else()
            set(owner app)
        endif()
    else()
        set(owner "")
    endif()
    set(${out} "${owner}" PARENT_SCOPE)
endfunction()

file(REAL_PATH "${SOURCE_DIR}" source_root)
string(LENGTH "${source_root}/" source_root_length)

# Finds an include of `header` from a file in `folder` as the compiler would:
# sets `found` to the file it reaches (or "" for none) and `relative` to that
# file's path under SOURCE_DIR ("ui/UI.h"), or "" when it lies elsewhere.
function(resolve_include quote header folder found relative)
    if(IS_ABSOLUTE "${header}")
        set(candidates "${header}")
    elseif(quote STREQUAL "\"")
        set(candidates "${folder}/${header}" "${SOURCE_DIR}/${header}")
    else()
        set(candidates "${SOURCE_DIR}/${header}")
    endif()
    set(real "")
    set(path "")
    foreach(candidate IN LISTS candidates)
        if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
            file(REAL_PATH "${candidate}" real)
            string(FIND "${real}" "${source_root}/" at)
            if(at EQUAL 0)
                string(SUBSTRING "${real}" ${source_root_length} -1 path)
            endif()
            break()
        endif()
    endforeach()
    set(${found} "${real}" PARENT_SCOPE)
    set(${relative} "${path}" PARENT_SCOPE)
endfunction()

file(STRINGS "${FILES}" files)
set(offences)
foreach(file IN LISTS files)
    if(NOT EXISTS "${file}")
        continue()
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
            continue()
        endif()
        set(quote "${CMAKE_MATCH_1}")
        set(header "${CMAKE_MATCH_2}")
        set(reason "")
        if(NOT LAYER STREQUAL "platform" AND header MATCHES "${THIRD_PARTY_REGEX}")
            set(reason "only src/platform may include <${header}>")
        else()
            resolve_include("${quote}" "${header}" "${folder}" found reached)
            if(reached)
                owner_of("${reached}" owner)
            elseif(NOT found AND quote STREQUAL "\"")
                owner_of("${header}" owner)
            else()
                set(owner "")
            endif()
            if(owner AND NOT owner IN_LIST ALLOWED_${LAYER})
                if(quote STREQUAL "<")
                    set(written "<${header}>")
                else()
                    set(written "\"${header}\"")
                endif()
                if(reached AND NOT reached STREQUAL header)
                    set(reason "the ${LAYER} layer may not include ${written} (${owner} layer: ${reached})")
                else()
                    set(reason "the ${LAYER} layer may not include ${written} (${owner} layer)")
                endif()
            endif()
        endif()
        if(reason)
            string(STRIP "${line}" line)
            list(APPEND offences "${file}: ${line}: ${reason}")
        endif()
    endforeach()
endforeach()

if(offences)
    # One line each, unwrapped, so that editors can jump to the file.
    foreach(offence IN LISTS offences)
        message(NOTICE "${offence}")
    endforeach()
    list(LENGTH offences count)
    message(FATAL_ERROR "Layer check failed: ${count} include(s) break the layering of src/")
endif()
if(DEFINED STAMP)
    file(TOUCH "${STAMP}")
endif()
