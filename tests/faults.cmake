tavik_test(NAME tst_faultmatrix SOURCES tst_faultmatrix.cpp bmpfixture.h ctlrun.h files.h linkfixture.h simprocess.h
    LIBS tavik_sim)
