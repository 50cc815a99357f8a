# Proves that the compile lines of the layers above the platform carry no
# include folder of a library only the platform may use (run with cmake -P by
# CTest).
#
#   cmake -DDIR=<folder> -P CheckLayerIncludePaths.cmake
#
# <folder> holds, written at generation time, third_party.includes (the
# include folders of SDL, GL, pugixml, nlohmann-json, ...) and one
# <target>.includes per layer (its include folders with those of everything
# it links). The platform must see the third-party folders (else the check
# would prove nothing); every other layer must see none of them.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED DIR)
    message(FATAL_ERROR "CheckLayerIncludePaths: DIR is required")
endif()
file(STRINGS "${DIR}/third_party.includes" third_party)
list(REMOVE_DUPLICATES third_party)
# Folders every compiler searches anyway say nothing about the layering.
list(REMOVE_ITEM third_party "" "/usr/include" "/usr/local/include")
if(NOT third_party)
    message(FATAL_ERROR "CheckLayerIncludePaths: no third-party include folders found")
endif()

file(GLOB listings "${DIR}/*.includes")
set(failures)
set(checked 0)
foreach(listing IN LISTS listings)
    get_filename_component(target "${listing}" NAME_WE)
    if(target STREQUAL "third_party")
        continue()
    endif()
    file(STRINGS "${listing}" folders)
    set(seen)
    foreach(folder IN LISTS third_party)
        if(folder IN_LIST folders)
            list(APPEND seen "${folder}")
        endif()
    endforeach()
    if(target STREQUAL "lumiva_platform")
        if(NOT seen)
            list(APPEND failures "lumiva_platform sees none of the third-party folders: the check is broken")
        endif()
    elseif(seen)
        list(APPEND failures "${target} compiles with ${seen} on its include path")
    endif()
    math(EXPR checked "${checked} + 1")
endforeach()
if(checked LESS 2)
    message(FATAL_ERROR "CheckLayerIncludePaths: too few layers listed in ${DIR}")
endif()
if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "${checked} layer targets checked against: ${third_party}")
