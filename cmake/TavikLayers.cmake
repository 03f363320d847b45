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

function(tavik_prefixed out base)
    set(paths)
    foreach(path IN LISTS ARGN)
        list(APPEND paths ${base}/${path})
    endforeach()
    set(${out} ${paths} PARENT_SCOPE)
endfunction()

function(tavik_library)
    cmake_parse_arguments(L "" "NAME;BASE" "HEADERS;SOURCES;LINKS" ${ARGN})
    if(NOT L_BASE)
        set(L_BASE ${PROJECT_SOURCE_DIR}/src)
    endif()
    tavik_prefixed(headers ${L_BASE} ${L_HEADERS})
    tavik_prefixed(sources ${L_BASE} ${L_SOURCES})
    if(sources)
        add_library(${L_NAME} STATIC ${headers} ${sources})
        set(scope PUBLIC)
    else()
        add_library(${L_NAME} INTERFACE ${headers})
        set(scope INTERFACE)
    endif()
    tavik_export_headers(${L_NAME} ${scope} ${L_BASE} ${L_HEADERS})
    target_link_libraries(${L_NAME} ${scope} ${L_LINKS})
    set_property(GLOBAL APPEND PROPERTY TAVIK_LIBRARIES ${L_NAME})
endfunction()

function(tavik_executable)
    cmake_parse_arguments(E "" "NAME;BASE" "HEADERS;SOURCES;LINKS" ${ARGN})
    if(NOT E_BASE)
        set(E_BASE ${PROJECT_SOURCE_DIR}/src)
    endif()
    tavik_prefixed(headers ${E_BASE} ${E_HEADERS})
    tavik_prefixed(sources ${E_BASE} ${E_SOURCES})
    add_executable(${E_NAME} ${headers} ${sources})
    tavik_export_headers(${E_NAME} PRIVATE ${E_BASE} ${E_HEADERS})
    target_link_libraries(${E_NAME} PRIVATE ${E_LINKS})
endfunction()
