# Which side of the platform seam this build is on, and the project's
# compiler settings.
#
#   QUORVALIN_WINDOWS   ON for the Windows product (MinGW or MSVC)
#   QUORVALIN_PLATFORM  "win32" or "posix": the suffix of the platform
#                       layer's implementation files this build compiles
if(WIN32)
    set(QUORVALIN_WINDOWS ON)
    set(QUORVALIN_PLATFORM win32)
else()
    set(QUORVALIN_WINDOWS OFF)
    set(QUORVALIN_PLATFORM posix)
endif()
message(STATUS "Quorvalin platform layer: ${QUORVALIN_PLATFORM}")

# quorvalin_target_defaults(<target>): warnings and platform defines every
# target of the project uses.
function(quorvalin_target_defaults target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8 /permissive-)
        if(QUORVALIN_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        # C and C++ only: a resource script goes to the resource compiler.
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wpedantic>)
        if(QUORVALIN_WARNINGS_AS_ERRORS)
            target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
        endif()
    endif()
    if(QUORVALIN_WINDOWS)
        target_compile_definitions(${target} PRIVATE
            WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)
    endif()
endfunction()

# quorvalin_platform_sources(<var> <folder> <service>...): appends
# <folder>/<service>_<platform>.cpp for each service, so that each build
# compiles only its own side of the seam and no file needs an #ifdef.
function(quorvalin_platform_sources var folder)
    set(result ${${var}})
    foreach(service IN LISTS ARGN)
        list(APPEND result ${folder}/${service}_${QUORVALIN_PLATFORM}.cpp)
    endforeach()
    set(${var} ${result} PARENT_SCOPE)
endfunction()

if(QUORVALIN_WINDOWS AND NOT MSVC)
    # One self-contained executable per program: no MinGW runtime DLLs to ship.
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()
