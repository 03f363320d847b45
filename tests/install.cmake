# cmake --install into a temporary prefix, and cpack's Debian package of the same tree: every
# installed target is built first.
tavik_test(NAME tst_install SOURCES tst_install.cpp ctlrun.h LIBS Qt6::Gui)
add_dependencies(tst_install tavik_installed)
target_compile_definitions(tst_install PRIVATE
    TAVIK_CMAKE="${CMAKE_COMMAND}"
    TAVIK_CPACK="${CMAKE_CPACK_COMMAND}"
    TAVIK_BUILD_DIR="${CMAKE_BINARY_DIR}")

# tavik --simulate, from a copy of tavik with a stand-in for the simulator beside it.
tavik_test(NAME tst_simulate APP SOURCES tst_simulate.cpp ctlrun.h simprocess.h)
