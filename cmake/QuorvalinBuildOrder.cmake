# quorvalin_link_after(<program> <targets>...): the programs and libraries
# <program> starts or loads when it runs are built before <program> links,
# without holding back its compiles (with Ninja a link dependency on each
# file; a target without a file, and other generators, wait as a whole).
function(quorvalin_link_after program)
    foreach(target IN LISTS ARGN)
        get_target_property(type ${target} TYPE)
        if(CMAKE_GENERATOR MATCHES "Ninja" AND NOT type STREQUAL "UTILITY")
            set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${target}>)
        else()
            add_dependencies(${program} ${target})
        endif()
    endforeach()
endfunction()
