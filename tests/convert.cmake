tavik_test(NAME tst_convert SOURCES tst_convert.cpp ctlrun.h files.h picturefixture.h regfixture.h screenfixture.h simprocess.h
    LIBS tavik_convert tavik_sim)
tavik_test(NAME tst_convertpicture SOURCES tst_convertpicture.cpp files.h picturefixture.h LIBS tavik_convert)
tavik_test(NAME tst_put SOURCES tst_put.cpp bmpfixture.h ctlrun.h picturefixture.h regfixture.h screenfixture.h
    simprocess.h LIBS tavik_convert tavik_sim)
