# Precompiled headers of this tree's build (not of the standalone player
# project, which never includes this file). The headers most files include
# are compiled once per set of compile options and reused by every target
# compiled with the same options:
#
#   precompiled/CommonHeaders.h  the libraries: standard library, Direct3D 12
#   precompiled/IdeHeaders.h     the IDE library: the IDE object, Dear ImGui
#
# The tests have their own (tests/CMakeLists.txt). The Windows cross build
# has none: MinGW's GCC 12 reports false out-of-bounds copies inside the
# standard library's inlined string code when that comes from a precompiled
# header, and <windows.h> would bring its macros (near, far) into every
# file. Configuring with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without
# any, which shows a file that does not include what it uses.

set(QUORVALIN_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/precompiled)

# quorvalin_precompile_headers(<target> <header>): the C++ files of <target>
# start with <header>, precompiled.
function(quorvalin_precompile_headers target header)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
endfunction()

# quorvalin_reuse_precompiled_headers(<from> <target>...): each target uses
# the precompiled header of <from> (same compile options).
function(quorvalin_reuse_precompiled_headers from)
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            target_precompile_headers(${target} REUSE_FROM ${from})
        endif()
    endforeach()
endfunction()

# The libraries, after every area has added its targets.
function(quorvalin_precompile_libraries)
    if(QUORVALIN_WINDOWS)
        return()
    endif()
    quorvalin_precompile_headers(quorvalin_core ${QUORVALIN_PCH_DIR}/CommonHeaders.h)
    quorvalin_reuse_precompiled_headers(quorvalin_core
        quorvalin_d3d12_headless quorvalin_graphics quorvalin_shader quorvalin_audio
        quorvalin_runtime quorvalin_player quorvalin_screensaver quorvalin_tiny
        quorvalin_build quorvalin_buildcli
        quorvalin_code_editor quorvalin_shader_editor quorvalin_snippets quorvalin_palette)
    if(TARGET quorvalin_ide)
        quorvalin_precompile_headers(quorvalin_ide ${QUORVALIN_PCH_DIR}/IdeHeaders.h)
    endif()
endfunction()
