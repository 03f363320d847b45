tavik_test(NAME tst_form2 SOURCES tst_form2.cpp files.h LIBS tavik_app tavik_sim)
tavik_test(NAME tst_importwindow SOURCES tst_importwindow.cpp ctlrun.h regfixture.h
    LIBS tavik_app tavik_sim)
