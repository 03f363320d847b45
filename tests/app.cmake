tavik_test(NAME tst_form1 SOURCES tst_form1.cpp LIBS tavik_app tavik_sim)
