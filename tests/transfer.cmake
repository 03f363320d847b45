tavik_test(NAME tst_imagetransfer SOURCES tst_imagetransfer.cpp linkfixture.h LIBS tavik_sim)
tavik_test(NAME tst_transferwindow SOURCES tst_transferwindow.cpp LIBS tavik_app tavik_sim)
tavik_test(NAME tst_transferpty SOURCES tst_transferpty.cpp bmpfixture.h ctlrun.h files.h linkfixture.h simprocess.h LIBS tavik_sim)
