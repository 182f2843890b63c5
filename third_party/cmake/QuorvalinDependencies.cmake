# Third-party libraries. On Linux they come from Debian's packages; the
# Windows cross build uses the header-only ones from the same host packages,
# exposed through a folder that holds only them (the host's /usr/include must
# never reach the MinGW compiler).

# quorvalin_host_headers(<target> <name>...): an INTERFACE target whose include
# folder holds links to the named folders or files of the host's /usr/include.
function(quorvalin_host_headers target)
    set(dir ${CMAKE_BINARY_DIR}/host_headers/${target})
    file(MAKE_DIRECTORY ${dir})
    foreach(name IN LISTS ARGN)
        if(NOT EXISTS /usr/include/${name})
            message(FATAL_ERROR "Missing host header /usr/include/${name} (see scripts/setup.sh)")
        endif()
        if(NOT EXISTS ${dir}/${name})
            file(CREATE_LINK /usr/include/${name} ${dir}/${name} SYMBOLIC)
        endif()
    endforeach()
    add_library(${target} INTERFACE)
    target_include_directories(${target} SYSTEM INTERFACE ${dir})
endfunction()

# --- nlohmann json -----------------------------------------------------------
if(QUORVALIN_WINDOWS AND CMAKE_CROSSCOMPILING)
    quorvalin_host_headers(quorvalin_json nlohmann)
else()
    find_package(nlohmann_json 3.11 REQUIRED)
    add_library(quorvalin_json INTERFACE)
    target_link_libraries(quorvalin_json INTERFACE nlohmann_json::nlohmann_json)
endif()

# --- stb_image: Debian's libstb-dev headers, compiled once in the IDE ---------
# A build without them (a standalone player on Windows) does not need them.
if(EXISTS /usr/include/stb/stb_image.h)
    quorvalin_host_headers(quorvalin_stb stb)
else()
    set(QUORVALIN_STB_DIR "${CMAKE_SOURCE_DIR}/third_party" CACHE PATH "Folder holding stb/stb_image.h")
    add_library(quorvalin_stb INTERFACE)
    target_include_directories(quorvalin_stb SYSTEM INTERFACE ${QUORVALIN_STB_DIR})
endif()

# --- Direct3D 12 and DXGI ----------------------------------------------------
# Windows: the SDK's (or MinGW's) headers and import libraries.
# Linux: d3d12.h from Debian's DirectX-Headers; DXGI and the runtime behind
# both are the project's own headless implementation.
add_library(quorvalin_d3d12_api INTERFACE)
if(QUORVALIN_WINDOWS)
    target_link_libraries(quorvalin_d3d12_api INTERFACE d3d12 dxgi dxguid)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(DIRECTX_HEADERS REQUIRED IMPORTED_TARGET DirectX-Headers)
    target_include_directories(quorvalin_d3d12_api SYSTEM INTERFACE
        ${DIRECTX_HEADERS_INCLUDE_DIRS} /usr/include)
    target_link_libraries(quorvalin_d3d12_api INTERFACE PkgConfig::DIRECTX_HEADERS)
endif()

# --- Dear ImGui ----------------------------------------------------------------
# Linux: Debian's libimgui-dev (1.86). Windows: the same release compiled from
# Debian's source package with the Win32 and Direct3D 12 backends;
# scripts/fetch-imgui-source.sh unpacks it into build/third_party/imgui (never
# committed). QUORVALIN_IMGUI_SOURCE_DIR may point at another release's
# sources instead, such as a current docking release (platform/ImGuiCompat.h).
# A standalone player without its overlay (QUORVALIN_RUNTIME_IMGUI off)
# needs none of it.
if(DEFINED QUORVALIN_RUNTIME_IMGUI AND NOT QUORVALIN_RUNTIME_IMGUI)
    # nothing to find
elseif(QUORVALIN_WINDOWS)
    set(QUORVALIN_IMGUI_SOURCE_DIR "${CMAKE_SOURCE_DIR}/build/third_party/imgui"
        CACHE PATH "Dear ImGui sources for the Windows build")
    set(imgui_dir ${QUORVALIN_IMGUI_SOURCE_DIR})
    if(NOT EXISTS ${imgui_dir}/imgui.cpp)
        message(FATAL_ERROR "Dear ImGui sources not found in ${imgui_dir} "
                            "(run scripts/fetch-imgui-source.sh)")
    endif()
    add_library(quorvalin_imgui STATIC
        ${imgui_dir}/imgui.cpp
        ${imgui_dir}/imgui_draw.cpp
        ${imgui_dir}/imgui_tables.cpp
        ${imgui_dir}/imgui_widgets.cpp
        ${imgui_dir}/backends/imgui_impl_win32.cpp
        ${imgui_dir}/backends/imgui_impl_dx12.cpp
    )
    target_include_directories(quorvalin_imgui SYSTEM PUBLIC ${imgui_dir} ${imgui_dir}/backends)
    target_link_libraries(quorvalin_imgui PUBLIC d3d12 dxgi d3dcompiler dwmapi gdi32)
    if(MINGW)
        # Third-party code: its warnings are not ours to fix.
        target_compile_options(quorvalin_imgui PRIVATE -w)
        set_source_files_properties(${imgui_dir}/backends/imgui_impl_dx12.cpp PROPERTIES
            COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/include/platform/MinGWImGuiDx12Prelude.h")
    endif()
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
    add_library(quorvalin_imgui INTERFACE)
    target_link_libraries(quorvalin_imgui INTERFACE PkgConfig::IMGUI)
endif()
