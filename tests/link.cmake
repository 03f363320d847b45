tavik_test(NAME tst_leadingnumber SOURCES tst_leadingnumber.cpp)
tavik_test(NAME tst_link SOURCES tst_link.cpp linkfixture.h LIBS tavik_sim)
tavik_test(NAME tst_protocol SOURCES tst_protocol.cpp modelfixture.h LIBS tavik_sim)
tavik_test(NAME tst_linkpty SOURCES tst_linkpty.cpp simprocess.h)
tavik_test(NAME tst_filenames SOURCES tst_filenames.cpp)
tavik_test(NAME tst_safefile SOURCES tst_safefile.cpp filesizelimit.h)
# The utility itself is run with TAVIK_TRACE.
tavik_test(NAME tst_wiretrace APP SOURCES tst_wiretrace.cpp ctlrun.h files.h filesizelimit.h
    linkfixture.h simprocess.h LIBS tavik_app tavik_sim)
