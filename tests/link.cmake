tavik_test(NAME tst_leadingnumber SOURCES tst_leadingnumber.cpp)
tavik_test(NAME tst_link SOURCES tst_link.cpp linkfixture.h LIBS tavik_sim)
tavik_test(NAME tst_linkpty SOURCES tst_linkpty.cpp simprocess.h)
tavik_test(NAME tst_filenames SOURCES tst_filenames.cpp)
