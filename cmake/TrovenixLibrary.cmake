# trovenix_add_library(name [LIBS lib ...] [PRIVATE_LIBS lib ...])
# A static library of every .cpp, .h and .ui in the calling folder except main.cpp, which belongs to
# the folder's program. Of the system-specific sources only this system's are built: *Linux.cpp on
# Linux, *Win.cpp on Windows. A file added to the folder is picked up at the next build.
function(trovenix_add_library name)
    cmake_parse_arguments(arg "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS *.cpp *.h *.ui)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "Linux\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "Win\\.cpp$")
    endif()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC trovenix_options ${arg_LIBS} PRIVATE ${arg_PRIVATE_LIBS})
endfunction()
