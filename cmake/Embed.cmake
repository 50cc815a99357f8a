# Embedding files into the program.
#
#   lumiva_embed(TARGET <target>
#                [NAME <name> FILE <path>]
#                [FILES <name>=<path> ...]
#                [DEPENDS <target> ...])
#
# Each file is compiled into <target> and registered at start-up under its
# name, so platform::Assets::get("<name>") returns its bytes. Paths are
# relative to the calling CMakeLists.txt's folder; they may be outputs of
# custom commands of the same folder (generated at build time). DEPENDS names
# targets that must be built first (for example generators in another folder).
#
# When <target> does not exist yet it is created as an OBJECT library: its
# objects are linked straight into every executable that links it, so the
# start-up registration cannot be dropped by the linker the way unreferenced
# members of a static archive are. When it exists (an executable, say) the
# generated sources are added to it. Calls may repeat for the same target.

if(NOT TARGET lumiva_embed_tool)
    add_executable(lumiva_embed_tool ${CMAKE_CURRENT_LIST_DIR}/EmbedTool.cpp)
endif()

function(lumiva_embed)
    cmake_parse_arguments(E "" "TARGET;NAME;FILE" "FILES;DEPENDS" ${ARGN})
    if(NOT E_TARGET)
        message(FATAL_ERROR "lumiva_embed: TARGET is required")
    endif()
    set(pairs ${E_FILES})
    if(E_NAME OR E_FILE)
        if(NOT E_NAME OR NOT E_FILE)
            message(FATAL_ERROR "lumiva_embed: NAME and FILE go together")
        endif()
        list(APPEND pairs "${E_NAME}=${E_FILE}")
    endif()
    if(NOT pairs)
        message(FATAL_ERROR "lumiva_embed(${E_TARGET}): no files given")
    endif()

    if(NOT TARGET ${E_TARGET})
        add_library(${E_TARGET} OBJECT)
        target_link_libraries(${E_TARGET} PUBLIC lumiva_platform)
    else()
        target_link_libraries(${E_TARGET} PRIVATE lumiva_platform)
    endif()

    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded/${E_TARGET})
    get_property(used TARGET ${E_TARGET} PROPERTY LUMIVA_EMBEDDED_NAMES)
    set(sources)
    foreach(pair IN LISTS pairs)
        string(FIND "${pair}" "=" eq)
        if(eq LESS 1)
            message(FATAL_ERROR "lumiva_embed(${E_TARGET}): \"${pair}\" is not <name>=<path>")
        endif()
        string(SUBSTRING "${pair}" 0 ${eq} name)
        math(EXPR start "${eq} + 1")
        string(SUBSTRING "${pair}" ${start} -1 path)
        if(name IN_LIST used)
            message(FATAL_ERROR "lumiva_embed(${E_TARGET}): the name \"${name}\" is embedded twice")
        endif()
        list(APPEND used "${name}")
        get_filename_component(path "${path}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        # A readable, unique file name per asset name.
        string(MAKE_C_IDENTIFIER "${name}" stem)
        string(MD5 digest "${name}")
        string(SUBSTRING "${digest}" 0 8 digest)
        set(generated ${out_dir}/${stem}_${digest}.cpp)
        add_custom_command(
            OUTPUT ${generated}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
            COMMAND lumiva_embed_tool ${generated} "${name}" ${path}
            DEPENDS lumiva_embed_tool ${path}
            COMMENT "Embedding ${name}"
            VERBATIM)
        list(APPEND sources ${generated})
    endforeach()
    set_property(TARGET ${E_TARGET} PROPERTY LUMIVA_EMBEDDED_NAMES "${used}")
    target_sources(${E_TARGET} PRIVATE ${sources})
    if(E_DEPENDS)
        add_dependencies(${E_TARGET} ${E_DEPENDS})
    endif()
endfunction()
