# Libraries that export only their own headers.
#
# The sources include headers by folder, "link/link.h", "image/bmploader.h". A library made with
# tavik_library gets a folder of its own under the build tree, ${CMAKE_BINARY_DIR}/layers/NAME,
# holding a link to each of its headers at that same folder path, and that folder is the only
# include directory it gives to what links it. So a source sees the headers of its own library and
# of the libraries it links, and nothing else: a header of a higher layer, or of a library beside
# it, is not found and the include fails to compile.
#
#   tavik_library(NAME lib [BASE dir] HEADERS folder/x.h... [SOURCES folder/x.cpp...]
#                 [LINKS libs...])
#   tavik_executable(NAME exe [BASE dir] HEADERS ... SOURCES ... LINKS ...): the same for a
#   program's own headers, which only its sources see.
#
# BASE is the folder the header paths count from (src/ unless given).

function(tavik_export_headers target scope base)
    set(root ${CMAKE_BINARY_DIR}/layers/${target})
    file(REMOVE_RECURSE ${root})
    foreach(header IN LISTS ARGN)
        get_filename_component(folder ${root}/${header} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK ${base}/${header} ${root}/${header} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()

# Parses NAME, BASE, HEADERS, SOURCES and LINKS into the caller's ARG_NAME, ARG_BASE, ARG_LINKS,
# and the headers and sources as full paths into ARG_HEADER_PATHS and ARG_SOURCE_PATHS.
macro(tavik_parse_target_arguments)
    cmake_parse_arguments(ARG "" "NAME;BASE" "HEADERS;SOURCES;LINKS" ${ARGN})
    if(NOT ARG_BASE)
        set(ARG_BASE ${PROJECT_SOURCE_DIR}/src)
    endif()
    list(TRANSFORM ARG_HEADERS PREPEND ${ARG_BASE}/ OUTPUT_VARIABLE ARG_HEADER_PATHS)
    list(TRANSFORM ARG_SOURCES PREPEND ${ARG_BASE}/ OUTPUT_VARIABLE ARG_SOURCE_PATHS)
endmacro()

function(tavik_library)
    tavik_parse_target_arguments(${ARGN})
    if(ARG_SOURCES)
        add_library(${ARG_NAME} STATIC ${ARG_HEADER_PATHS} ${ARG_SOURCE_PATHS})
        set(scope PUBLIC)
    else()
        add_library(${ARG_NAME} INTERFACE ${ARG_HEADER_PATHS})
        set(scope INTERFACE)
    endif()
    tavik_export_headers(${ARG_NAME} ${scope} ${ARG_BASE} ${ARG_HEADERS})
    target_link_libraries(${ARG_NAME} ${scope} ${ARG_LINKS})
    set_property(GLOBAL APPEND PROPERTY TAVIK_LIBRARIES ${ARG_NAME})
endfunction()

function(tavik_executable)
    tavik_parse_target_arguments(${ARGN})
    add_executable(${ARG_NAME} ${ARG_HEADER_PATHS} ${ARG_SOURCE_PATHS})
    tavik_export_headers(${ARG_NAME} PRIVATE ${ARG_BASE} ${ARG_HEADERS})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINKS})
endfunction()
