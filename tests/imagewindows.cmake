tavik_test(NAME tst_form2 SOURCES tst_form2.cpp files.h LIBS tavik_app tavik_sim)
