tavik_test(NAME tst_bmploader SOURCES tst_bmploader.cpp)
tavik_test(NAME tst_compressor SOURCES tst_compressor.cpp)
tavik_test(NAME tst_ctlimage SOURCES tst_ctlimage.cpp bmpfixture.h ctlrun.h files.h)
tavik_test(NAME tst_displaygeometry SOURCES tst_displaygeometry.cpp linkfixture.h LIBS tavik_sim)
