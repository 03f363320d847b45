tavik_test(NAME tst_imagetransfer SOURCES tst_imagetransfer.cpp linkfixture.h LIBS tavik_sim)
