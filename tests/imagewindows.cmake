tavik_test(NAME tst_form2 SOURCES tst_form2.cpp LIBS tavik_app tavik_sim)
