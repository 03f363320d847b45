# cmake --install into a temporary prefix: every installed target is built first.
tavik_test(NAME tst_install SOURCES tst_install.cpp ctlrun.h LIBS Qt6::Gui)
add_dependencies(tst_install tavik tavik_icons tavik_sample)
target_compile_definitions(tst_install PRIVATE
    TAVIK_CMAKE="${CMAKE_COMMAND}"
    TAVIK_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TAVIK_PROJECT_VERSION="${PROJECT_VERSION}")
